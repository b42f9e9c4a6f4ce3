#!/usr/bin/env python3
"""The level service's --log file keeps one line per request, with its
answer's status, whatever the request line carries: what the client sent is
cut to 200 characters and written with backslash escapes for control
characters and bytes beyond ASCII, so a request cannot write lines of its own
(nor move a terminal's cursor, nor fill the disk); one not understood is its
line and its answer's status, never a traceback."""
import sys

from service import exchange, serving

ROOT = sys.argv[1]


def asked(line, version=b"HTTP/1.1"):
    return line + b" " + version + b"\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"


# What is sent, and the log's line for it.
CASES = [
    (asked(b"GET /1500.zip"), "GET /1500.zip (200)"),
    (asked(b"HEAD /1500.zip"), "HEAD /1500.zip (200)"),
    (asked(b"GET /1501.zip"), "GET /1501.zip (404)"),
    (asked(b"BREW /1500.zip"), "BREW /1500.zip (501)"),
    # One byte over the longest header line taken, and nothing after it.
    (b"GET /1500.zip HTTP/1.1\r\nX-Long: " + b"a" * 65529, "GET /1500.zip (431)"),
    # Sent encoded, a line break is only text.
    (asked(b"GET /1500.zip%0d%0aGET%20/featured.txt"), "GET /1500.zip%0d%0aGET%20/featured.txt (404)"),
    (asked(b"GET /\x1b[2J\x1b[1;1Hx\x00\x7f.zip"), "GET /\\x1b[2J\\x1b[1;1Hx\\x00\\x7f.zip (404)"),
    (asked(b"GET /caf\xc3\xa9\\x41.zip"), "GET /caf\\xc3\\xa9\\\\x41.zip (404)"),
    (asked(b"G\x1bT /1500.zip"), "G\\x1bT /1500.zip (501)"),
    # A long path understood is cut like a long line not understood, and
    # before its escapes, so none is left half written.
    (asked(b"GET /" + b"a" * 65000), "GET /" + "a" * 195 + "... (404)"),
    (asked(b"GET /" + b"\x1b" * 300), "GET /" + "\\x1b" * 195 + "... (404)"),
    # A body the service does not read is not taken for a request of its own.
    (b"POST /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 42\r\n\r\n"
     b"GET /1500.zip HTTP/1.1\r\nConnection: close\r\n\r\n", "POST /nothing (404)"),
    (b"GET /featured.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 42\r\n\r\n"
     b"GET /1500.zip HTTP/1.1\r\nConnection: close\r\n\r\n", "GET /featured.txt (404)"),
    # A carriage return splits the line into words the service does not take.
    (asked(b"GET /a\rFORGED"), "GET /a\\rFORGED HTTP/1.1: not understood (400)"),
    (asked(b"GET /a\x85b"), "GET /a\\x85b HTTP/1.1: not understood (400)"),
    (asked(b"GET /1500.zip", b"HTTP/7.0"), "GET /1500.zip HTTP/7.0: not understood (505)"),
    # One byte over the longest line taken, and nothing after it to be left unread.
    (b"GET /" + b"a" * 65532, "GET /" + "a" * 195 + "...: not understood (414)"),
]


def brief(line):
    """A line for a failure's message: a 260 KB one would bury the rest."""
    return repr(line) if len(line) <= 300 else repr(line[:300]) + " (%d characters)" % len(line)


def main():
    failures = []
    with serving(ROOT, {1500: b"PK level 1500"}) as (port, _, served):
        for sent, _ in CASES:
            exchange(port, sent)
        if not exchange(port, asked(b"GET /1500.zip")).endswith(b"PK level 1500"):
            failures.append("the service does not serve on")
    said, logged = served.said, served.logged

    expected = [logged_line for _, logged_line in CASES] + ["GET /1500.zip (200)"]
    lines = logged.split("\n")
    if lines[-1] != "":
        failures.append("the log does not end its last line")
    for got, wanted in zip(lines, expected):
        if got != wanted:
            failures.append("logged %s, not %s" % (brief(got), brief(wanted)))
    if len(lines) - 1 != len(expected):
        failures.append("%d lines logged for %d requests" % (len(lines) - 1, len(expected)))
    if said:
        failures.append("standard error was not empty")

    if failures:
        print("the log was:\n%s\nstandard error was:\n%s"
              % ("\n".join(brief(line) for line in lines), said))
        sys.exit("FAIL: " + "; ".join(failures))
    print("ok")


if __name__ == "__main__":
    main()
