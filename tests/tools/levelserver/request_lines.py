#!/usr/bin/env python3
"""The level service's --log file keeps one line per request, whatever the
request line carries: what the client sent is written with backslash
escapes for control characters and bytes beyond ASCII, so a request cannot
write lines of its own (nor move a terminal's cursor); one not understood is
its line and its answer's status, never a traceback."""
import os
import signal
import sys
import tempfile

from service import exchange, start

ROOT = sys.argv[1]


def asked(line, version=b"HTTP/1.1"):
    return line + b" " + version + b"\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"


# What is sent, and the log's line for it.
CASES = [
    (asked(b"GET /1500.zip"), "GET /1500.zip"),
    # Sent encoded, a line break is only text.
    (asked(b"GET /1500.zip%0d%0aGET%20/featured.txt"), "GET /1500.zip%0d%0aGET%20/featured.txt"),
    (asked(b"GET /\x1b[2J\x1b[1;1Hx\x00\x7f.zip"), "GET /\\x1b[2J\\x1b[1;1Hx\\x00\\x7f.zip"),
    (asked(b"GET /caf\xc3\xa9\\x41.zip"), "GET /caf\\xc3\\xa9\\\\x41.zip"),
    (asked(b"G\x1bT /1500.zip"), "G\\x1bT /1500.zip"),
    # A carriage return splits the line into words the service does not take.
    (asked(b"GET /a\rFORGED"), "GET /a\\rFORGED HTTP/1.1: not understood (400)"),
    (asked(b"GET /a\x85b"), "GET /a\\x85b HTTP/1.1: not understood (400)"),
    (asked(b"GET /1500.zip", b"HTTP/7.0"), "GET /1500.zip HTTP/7.0: not understood (505)"),
    # One byte over the longest line taken, and nothing after it to be left unread.
    (b"GET /" + b"a" * 65532, "GET /" + "a" * 195 + "...: not understood (414)"),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        levels = os.path.join(work, "levels")
        os.mkdir(levels)
        with open(os.path.join(levels, "1500.zip"), "wb") as f:
            f.write(b"PK level 1500")
        log = os.path.join(work, "requests.log")
        errors = open(os.path.join(work, "stderr"), "w+")
        server, port = start(ROOT, levels, log, errors)
        try:
            for sent, _ in CASES:
                exchange(port, sent)
            if not exchange(port, asked(b"GET /1500.zip")).endswith(b"PK level 1500"):
                failures.append("the service does not serve on")
        finally:
            server.send_signal(signal.SIGTERM)
            server.wait(timeout=20)
        said = open(errors.name).read()
        logged = open(log, encoding="utf-8").read() if os.path.exists(log) else ""

    expected = [logged_line for _, logged_line in CASES] + ["GET /1500.zip"]
    lines = logged.split("\n")
    if lines[-1] != "":
        failures.append("the log does not end its last line")
    for got, wanted in zip(lines, expected):
        if got != wanted:
            failures.append("logged %r, not %r" % (got, wanted))
    if len(lines) - 1 != len(expected):
        failures.append("%d lines logged for %d requests" % (len(lines) - 1, len(expected)))
    if said:
        failures.append("standard error was not empty")

    if failures:
        print("the log was:\n%s\nstandard error was:\n%s" % (logged, said))
        sys.exit("FAIL: " + "; ".join(failures))
    print("ok")


if __name__ == "__main__":
    main()
