#!/usr/bin/env python3
"""Clients that go away before their answer, under --delay: one closes its
socket, one resets it. The level service says so in one line for each such
request, on standard error and in its --log file, never with a traceback,
and serves the next request as before."""
import socket
import struct
import sys
import time

from service import exchange, request, serving

ROOT = sys.argv[1]
GONE = ": the client went away before its answer"


def go_away(port, path, reset):
    client = socket.create_connection(("127.0.0.1", port))
    client.sendall(request(path))
    if reset:
        client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    client.close()


def fetch(port, path):
    return exchange(port, request(path).replace(b"\r\n\r\n", b"\r\nConnection: close\r\n\r\n"))


def main():
    failures = []
    levels = {level_id: b"PK level %d" % level_id for level_id in (1500, 1501, 1502)}
    with serving(ROOT, levels, "--delay", "0.5") as (port, _, served):
        go_away(port, "/1500.zip", reset=False)
        go_away(port, "/1501.zip", reset=True)
        answer = fetch(port, "/1502.zip")
        if not answer.startswith(b"HTTP/1.1 200") or not answer.endswith(b"PK level 1502"):
            failures.append("the next request was not served: %r" % answer)
        # The reset one always fails its answer; wait for its line.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and "/1501.zip" + GONE not in served.said_so_far():
            time.sleep(0.05)
    said, logged = served.said, served.logged

    if "Traceback" in said:
        failures.append("a traceback on standard error")
    lines = said.splitlines()
    if lines.count("GET /1501.zip" + GONE) != 1:
        failures.append("the reset client's request is not one line")
    # A closed socket fails the answer too, unless the whole answer fit before the close was seen.
    if lines.count("GET /1500.zip" + GONE) > 1:
        failures.append("the closed client's request is more than one line")
    others = [line for line in lines if line not in ("GET /1500.zip" + GONE, "GET /1501.zip" + GONE)]
    if others:
        failures.append("other lines on standard error: %r" % others)
    if logged.splitlines().count("GET /1501.zip" + GONE) != 1:
        failures.append("the --log file lacks the reset client's line: %r" % logged)
    if "GET /1502.zip (200)" not in logged.splitlines():
        failures.append("the --log file lacks the served request: %r" % logged)

    if failures:
        print("standard error was:\n" + said)
        sys.exit("FAIL: " + "; ".join(failures))
    print("ok")


if __name__ == "__main__":
    main()
