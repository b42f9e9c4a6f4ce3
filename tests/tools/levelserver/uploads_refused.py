#!/usr/bin/env python3
"""Uploads the level service cannot take get their status and reason, one
--log line each with its status (a folder that cannot store the level one
more, also on standard error), and never a traceback: a Content-Length that
is not ASCII digits (str.isdigit() passes a superscript two, int() takes
"+5" and "1_0" and refuses a few thousand digits), none at all, and a folder
that cannot store the level. The service serves on after each."""
import io
import os
import sys
import zipfile

from service import exchange, serving

ROOT = sys.argv[1]

NOT_A_NUMBER = "the upload's length is not a number"
NO_FORM = "not a multipart form"  # the length was taken and the body read
BOUNDARY = b"zandrelform"


def posted(lengths, body=b"", path=b"/zolup", extra=b""):
    """A POST with one Content-Length header for each of lengths (bytes)."""
    head = b"POST " + path + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra
    for length in lengths:
        head += b"Content-Length: " + length + b"\r\n"
    return head + b"\r\n" + body


# Content-Length headers, the body sent, the answer's status and reason.
# A length refused is sent without its body: the service closes unread.
LENGTHS = [
    ([b"\xb2"], b"", 400, NOT_A_NUMBER),  # superscript two, as Latin-1 puts it
    ([b"1\xb3"], b"", 400, NOT_A_NUMBER),
    ([b"\xd9\xa3"], b"", 400, NOT_A_NUMBER),  # an Arabic-Indic three in UTF-8
    ([b"+5"], b"", 400, NOT_A_NUMBER),
    ([b"-1"], b"", 400, NOT_A_NUMBER),
    ([b"1_0"], b"", 400, NOT_A_NUMBER),
    ([b"0x10"], b"", 400, NOT_A_NUMBER),
    ([b"5 5"], b"", 400, NOT_A_NUMBER),
    ([b""], b"", 400, NOT_A_NUMBER),
    ([b"5", b"6"], b"", 400, NOT_A_NUMBER),
    ([b"9" * 5000], b"", 413, "the upload is too large"),
    ([b"8388609"], b"", 413, "the upload is too large"),
    ([], b"", 411, "the upload needs its length"),
    # Surrounding blanks are not part of a header's value; zeros in front count for nothing.
    ([b"5 \t"], b"hello", 400, NO_FORM),
    ([b"0" * 5000 + b"5"], b"hello", 400, NO_FORM),
    ([b"5", b"5"], b"hello", 400, NO_FORM),
]


def form(fields):
    """A multipart body of (name, filename or None, bytes)."""
    body = b""
    for name, filename, value in fields:
        head = b'Content-Disposition: form-data; name="%s"' % name.encode()
        if filename:
            head += b'; filename="%s"' % filename.encode()
        body += b"--%s\r\n%s\r\n\r\n%s\r\n" % (BOUNDARY, head, value)
    return body + b"--%s--\r\n" % BOUNDARY


def level_upload():
    package = io.BytesIO()
    with zipfile.ZipFile(package, "w") as archive:
        archive.writestr("level.dat", b'<?xml version="1.0" encoding="UTF-8"?>\n'
                         b'<plist version="1.0"><dict><key>name</key><string>Ridge</string></dict></plist>\n')
    body = form([("name", None, b"Ridge"), ("level_file", "level.zip", package.getvalue()),
                 ("level_thumb", "thumb.jpg", b"\xff\xd8\xff\xe0 thumb \xff\xd9")])
    extra = b"Content-Type: multipart/form-data; boundary=%s\r\n" % BOUNDARY
    return posted([str(len(body)).encode()], body, extra=extra)


def answer_of(port, sent):
    """The answer's status and body, or None and why there is none."""
    try:
        raw = exchange(port, sent)
    except OSError as e:  # a service that waits for a body never sent
        return None, "no answer: %s" % e
    if not raw:
        return None, "closed with no answer"
    head, _, body = raw.partition(b"\r\n\r\n")
    words = head.split(b" ", 2)
    return (int(words[1]) if len(words) > 1 and words[1].isdigit() else None), body.decode("latin-1")


def main():
    failures = []
    with serving(ROOT, {1500: b"PK level 1500"}) as (port, levels, served):
        expected_log = []
        for lengths, body, status, reason in LENGTHS:
            got = answer_of(port, posted(lengths, body))
            if got != (status, '"error:%s"' % reason):
                failures.append("Content-Length %r answered %r, not %r"
                                % ([v[:20] for v in lengths], got, (status, reason)))
            expected_log.append("POST /zolup (%d)" % status)
        got = answer_of(port, posted([b"5"], path=b"/elsewhere"))
        if got != (404, '"error:no such service"'):
            failures.append("a POST elsewhere answered %r" % (got,))
        expected_log.append("POST /elsewhere (404)")

        status, body = answer_of(port, level_upload())
        if status != 200 or not body.startswith('"success:'):
            failures.append("a good upload answered %r" % ((status, body),))
        expected_log.append("POST /zolup (200)")
        # A folder gone from under the service: nothing to store into.
        os.rename(levels, levels + ".away")
        got = answer_of(port, level_upload())
        os.rename(levels + ".away", levels)
        if got != (500, '"error:the level cannot be stored"'):
            failures.append("an upload to a folder gone answered %r" % (got,))
        expected_log.append("POST /zolup: the level cannot be stored")
        expected_log.append("POST /zolup (500)")

        answer = exchange(port, b"GET /1500.zip HTTP/1.1\r\nConnection: close\r\n\r\n")
        if not answer.endswith(b"PK level 1500"):
            failures.append("the service does not serve on")
        expected_log.append("GET /1500.zip (200)")
    said, logged = served.said, served.logged

    # The store's own line names the fault after the colon.
    lines = [line.split(": [Errno", 1)[0] for line in logged.splitlines()]
    if lines != expected_log:
        failures.append("the log differs")
    said_lines = said.splitlines()
    if len(said_lines) != 1 or not said_lines[0].startswith("POST /zolup: the level cannot be stored: "):
        failures.append("standard error is not the one line of the folder gone")

    if failures:
        print("the log was:\n%s\nit should be:\n%s\nstandard error was:\n%s"
              % (logged[:4000], "\n".join(expected_log), said[-4000:]))
        sys.exit("FAIL: " + "; ".join(failures))
    print("ok")


if __name__ == "__main__":
    main()
