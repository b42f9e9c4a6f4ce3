#!/usr/bin/env python3
"""Zandrel's level service, on Python's standard library alone.

    levelserver.py --dir DIR --port N [--host 127.0.0.1]

Serves from DIR exactly two kinds of file, and nothing else:

    GET /<id>.zip      a level package (id: decimal digits)
    GET /featured.txt  the featured level ("featured: CODE, Level name")

Only regular files directly inside DIR are served; links, folders and every
other path answer 404. POST /zolup takes an upload (a multipart form with the
text fields name, theme, difficulty, weather, edit_time, best_time, save_slot,
gc_alias, gc_id, game_ver and the files level_file and level_thumb), checks
it and stores it under a fresh random level code whose id is 1401 or more as
<id>.zip, <id>.jpg and <id>.json. The reply is "success:CODE" in double
quotes, "empty" in double quotes when the form has no level file, or
"error:reason" in double quotes with a 4xx status.

The package password is the game's "level_package_password" setting, taken
from the environment variable ZANDREL_LEVEL_PACKAGE_PASSWORD, else the game's
default. Downloads are plain files: at scale any static web server or object
store can serve DIR, with uploads through this program.

Prints "PORT <n>" once listening (useful with --port 0). Stops on SIGTERM,
SIGINT, or when its standard input closes if --stop-on-eof is given.

Fault mode, for the network tests: --delay S waits S seconds before every GET
reply; --status N answers every GET with status N; --cut sends only half of
each GET body and then closes the connection; --empty K answers the first K
uploads with "empty". --log FILE appends one line per request with its
answer's status: "GET /1500.zip (200)", or for a request line not understood,
"that line: not understood (400)". What a client sent is cut to its first 200
characters and written with backslash escapes for anything but printable
ASCII, so no request can write a line of its own nor a long one.

A client that goes away before its answer is one line on standard error (and
in the --log file): "GET /1500.zip: the client went away before its answer";
so is an upload the folder cannot store (a full disk, say), answered 500.
"""
import argparse
import http.server
import io
import json
import os
import plistlib
import re
import secrets
import signal
import socketserver
import stat
import sys
import tempfile
import threading
import time
import zipfile

ALPHABET = "abcdefghijkmnopqrstuvwxyz23456789"
DEFAULT_PASSWORD = "q7kz3v9mx4tb6w"
FIRST_ONLINE_ID = 1401

MAX_UPLOAD_BYTES = 8 << 20
MAX_PACKAGE_BYTES = 4 << 20
MAX_LEVEL_BYTES = 16 << 20
MAX_THUMB_BYTES = 1 << 20
MAX_FIELD_CHARS = 256
MAX_NAME_CHARS = 64
TEXT_FIELDS = ("name", "theme", "difficulty", "weather", "edit_time", "best_time",
               "save_slot", "gc_alias", "gc_id", "game_ver")
PACKAGE_PATH = re.compile(r"^/([0-9]{1,10})\.zip$")


def decode_code(code):
    """The level id of a code: base 33, last character least significant."""
    value = 0
    for ch in code.lower():
        index = ALPHABET.find(ch)
        if index < 0:
            return 2147483647
        value = value * 33 + index
    return min(value, 2147483647)


class UploadError(Exception):
    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status
        self.reason = reason


def parse_multipart(content_type, body):
    """The form's parts as {name: (filename or None, bytes)}; first one wins."""
    match = re.search(r'boundary="?([^";]+)"?', content_type or "")
    if not content_type or not content_type.lower().startswith("multipart/form-data") or not match:
        raise UploadError(400, "not a multipart form")
    delimiter = b"--" + match.group(1).encode("latin-1")
    parts = {}
    chunks = body.split(delimiter)
    if len(chunks) < 3:
        raise UploadError(400, "the form is empty")
    for chunk in chunks[1:]:
        if chunk.startswith(b"--"):
            break
        if not chunk.startswith(b"\r\n"):
            raise UploadError(400, "the form is malformed")
        head, sep, value = chunk[2:].partition(b"\r\n\r\n")
        if not sep or not value.endswith(b"\r\n"):
            raise UploadError(400, "the form is malformed")
        value = value[:-2]
        headers = head.decode("latin-1")
        name = re.search(r'name="([^"]*)"', headers)
        if not name:
            raise UploadError(400, "a part has no name")
        filename = re.search(r'filename="([^"]*)"', headers)
        key = name.group(1)
        if key not in parts:
            parts[key] = (filename.group(1) if filename else None, value)
    return parts


def clean_text(raw, limit):
    text = raw.decode("utf-8", errors="replace")
    text = "".join(c for c in text if c >= " " and c != "\x7f")
    return text[:limit]


def check_package(data, password):
    """The level file of a package: one regular entry that opens under the
    password and holds a property-list dictionary."""
    if len(data) > MAX_PACKAGE_BYTES:
        raise UploadError(413, "the level package is too large")
    try:
        archive = zipfile.ZipFile(io.BytesIO(data))
        entries = [i for i in archive.infolist() if not i.is_dir() and i.filename]
        if len(entries) != 1:
            raise UploadError(400, "the package must hold one level file")
        entry = entries[0]
        if entry.file_size > MAX_LEVEL_BYTES:
            raise UploadError(413, "the level file is too large")
        with archive.open(entry, pwd=password.encode("utf-8")) as f:
            level = f.read(MAX_LEVEL_BYTES + 1)
        if len(level) > MAX_LEVEL_BYTES:
            raise UploadError(413, "the level file is too large")
    except UploadError:
        raise
    except Exception as e:  # a wrong password can pass the header check and inflate garbage (zlib.error)
        raise UploadError(400, "the level package cannot be read") from e
    try:
        parsed = plistlib.loads(level, fmt=plistlib.FMT_XML)
    except Exception as e:  # plistlib raises many kinds on bad input
        raise UploadError(400, "the level file does not parse") from e
    if not isinstance(parsed, dict):
        raise UploadError(400, "the level file does not parse")
    return parsed


def check_thumbnail(data):
    if len(data) > MAX_THUMB_BYTES:
        raise UploadError(413, "the thumbnail is too large")
    if len(data) < 4 or not data.startswith(b"\xff\xd8\xff") or not data.endswith(b"\xff\xd9"):
        raise UploadError(400, "the thumbnail is not a JPEG picture")


def write_temp(folder, data):
    fd, path = tempfile.mkstemp(dir=folder, prefix=".upload-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
    except BaseException:
        os.unlink(path)
        raise
    return path


def store_level(folder, package, thumbnail, fields):
    """Stores the three files under a fresh code and returns it. Each file is
    written whole beside its place first; the package is linked into place
    never over an existing one, which claims the code even with two servers
    on one folder."""
    for _ in range(1000):
        code = "".join(secrets.choice(ALPHABET) for _ in range(4))
        level_id = decode_code(code)
        if level_id < FIRST_ONLINE_ID:
            continue
        final = os.path.join(folder, "%d.zip" % level_id)
        if os.path.lexists(final):
            continue
        record = dict(fields, code=code.upper(), id=level_id, uploaded=int(time.time()))
        temps = {}
        try:
            temps[".zip"] = write_temp(folder, package)
            temps[".jpg"] = write_temp(folder, thumbnail)
            temps[".json"] = write_temp(folder, json.dumps(record).encode("utf-8"))
            try:
                os.link(temps[".zip"], final)  # claims the code, never over another
            except FileExistsError:
                continue
            for suffix in (".jpg", ".json"):
                os.replace(temps.pop(suffix), os.path.join(folder, "%d%s" % (level_id, suffix)))
            return code
        finally:
            for temp in temps.values():
                os.unlink(temp)
    raise UploadError(503, "no free level code")


class LevelServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def make_handler(options):
    folder = os.path.realpath(options.dir)
    password = os.environ.get("ZANDREL_LEVEL_PACKAGE_PASSWORD") or DEFAULT_PASSWORD
    log_lock = threading.Lock()
    empty_left = [options.empty]
    empty_lock = threading.Lock()

    def shown(text):
        """A client's text for one line: its first 200 characters, with
        non-printable and non-ASCII characters, and backslashes, as
        backslash escapes (\\x1b, \\r, \\\\). Cut before escaping, so no
        escape is left half written."""
        if len(text) > 200:
            text = text[:200] + "..."
        return text.encode("unicode_escape").decode("ascii")

    def log_line(line, to_stderr=False):
        with log_lock:
            if to_stderr:
                sys.stderr.write(line + "\n")
                sys.stderr.flush()
            if options.log:
                with open(options.log, "a", encoding="utf-8") as f:
                    f.write(line + "\n")

    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "ZandrelLevels/1"
        sys_version = ""
        protocol_version = "HTTP/1.1"
        timeout = 30

        def asked(self):
            return shown("%s %s" % (self.command, self.path))

        def log_request(self, code="-", size="-"):
            """One line for each request, as its answer goes out: written
            before the answer, so a client that has it finds the line."""
            status = int(code) if isinstance(code, int) else code  # an HTTPStatus prints its name
            if self.command:
                log_line("%s (%s)" % (self.asked(), status))
                return
            # Not understood: no method or path was taken from it.
            line = self.requestline or str(self.raw_requestline, "iso-8859-1").rstrip("\r\n")
            log_line("%s: not understood (%s)" % (shown(line), status))

        def log_error(self, fmt, *args):
            pass  # the request's line follows, with its answer

        def handle_one_request(self):
            """A client that goes away before its answer (a download given
            up, a game that ended) is one line, not a traceback; one gone
            between requests is nothing to say."""
            self.command = None  # set once a request line is read
            try:
                super().handle_one_request()
            except (BrokenPipeError, ConnectionResetError, ConnectionAbortedError):
                self.close_connection = True
                if self.command:
                    log_line("%s: the client went away before its answer" % self.asked(), to_stderr=True)

        def reply(self, status, body, content_type="text/plain; charset=utf-8"):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def served_file(self):
            """The file a GET names, or None: only the package and featured names."""
            path = self.path.split("?", 1)[0]
            if path == "/featured.txt":
                name = "featured.txt"
            else:
                match = PACKAGE_PATH.match(path)
                if not match:
                    return None
                name = "%d.zip" % int(match.group(1))
            full = os.path.join(folder, name)
            try:
                fd = os.open(full, os.O_RDONLY | os.O_NOFOLLOW)
            except OSError:
                return None
            if not stat.S_ISREG(os.fstat(fd).st_mode):
                os.close(fd)
                return None
            with os.fdopen(fd, "rb") as f:
                return f.read(MAX_PACKAGE_BYTES * 2 + 1)

        def do_GET(self):
            # A body is never read here; left in the connection it would be
            # taken for the next request.
            if "Transfer-Encoding" in self.headers or self.headers.get("Content-Length", "0").strip() != "0":
                self.close_connection = True
            if options.delay > 0:
                time.sleep(options.delay)
            if options.status:
                self.reply(options.status, b"<html><body>forced status</body></html>", "text/html")
                return
            data = self.served_file()
            if data is None:
                self.reply(404, b"not found\n")
                return
            content_type = "application/zip" if self.path.endswith(".zip") else "text/plain; charset=utf-8"
            if options.cut:
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            self.reply(200, data, content_type)

        do_HEAD = do_GET

        def upload_length(self):
            """The body's length, from one Content-Length of ASCII digits
            alone: int() takes "+5" and "1_0", and str.isdigit() passes a
            superscript two that int() then refuses. Chunked bodies are not
            taken."""
            values = [v.strip(" \t") for v in self.headers.get_all("Content-Length") or []]
            if not values or "Transfer-Encoding" in self.headers:
                raise UploadError(411, "the upload needs its length")
            if len(set(values)) != 1 or not re.fullmatch(r"[0-9]+", values[0]):
                raise UploadError(400, "the upload's length is not a number")
            digits = values[0].lstrip("0")
            # Counted in digits first: int() refuses a few thousand of them.
            if len(digits) > len(str(MAX_UPLOAD_BYTES)) or int(digits or "0") > MAX_UPLOAD_BYTES:
                raise UploadError(413, "the upload is too large")
            return int(digits or "0")

        def do_POST(self):
            try:
                try:
                    if self.path.split("?", 1)[0] != "/zolup":
                        raise UploadError(404, "no such service")
                    length = self.upload_length()
                except UploadError:
                    self.close_connection = True  # the body is left unread
                    raise
                body = self.rfile.read(length)
                if len(body) != length:
                    raise UploadError(400, "the upload was cut short")
                parts = parse_multipart(self.headers.get("Content-Type"), body)
                with empty_lock:
                    force_empty = empty_left[0] > 0
                    if force_empty:
                        empty_left[0] -= 1
                level = parts.get("level_file")
                if force_empty or level is None or not level[1]:
                    self.reply(200, b'"empty"')
                    return
                thumb = parts.get("level_thumb")
                if thumb is None:
                    raise UploadError(400, "the thumbnail is missing")
                check_package(level[1], password)
                check_thumbnail(thumb[1])
                fields = {}
                for key in TEXT_FIELDS:
                    raw = parts.get(key, (None, b""))[1]
                    fields[key] = clean_text(raw, MAX_NAME_CHARS if key == "name" else MAX_FIELD_CHARS)
                try:
                    code = store_level(folder, level[1], thumb[1], fields)
                except OSError as e:  # a full disk, a folder gone or not writable
                    log_line("%s: the level cannot be stored: %s" % (self.asked(), e), to_stderr=True)
                    raise UploadError(500, "the level cannot be stored") from e
                self.reply(200, ('"success:%s"' % code).encode("ascii"))
            except UploadError as e:
                self.reply(e.status, ('"error:%s"' % e.reason).encode("utf-8"))

    return Handler


def main(argv=None):
    parser = argparse.ArgumentParser(description="Zandrel's level service")
    parser.add_argument("--dir", required=True, help="folder of the levels")
    parser.add_argument("--port", type=int, required=True, help="port to listen on (0: any free one)")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on")
    parser.add_argument("--log", help="file that gets one line per request")
    parser.add_argument("--stop-on-eof", action="store_true", help="stop when standard input closes")
    parser.add_argument("--delay", type=float, default=0.0, help=argparse.SUPPRESS)
    parser.add_argument("--status", type=int, default=0, help=argparse.SUPPRESS)
    parser.add_argument("--cut", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--empty", type=int, default=0, help=argparse.SUPPRESS)
    options = parser.parse_args(argv)
    if not os.path.isdir(options.dir):
        parser.error("--dir must be a folder")

    server = LevelServer((options.host, options.port), make_handler(options))
    print("PORT %d" % server.server_address[1], flush=True)

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if options.stop_on_eof:
        def watch():
            sys.stdin.buffer.read()
            stop()
        threading.Thread(target=watch, daemon=True).start()
    server.serve_forever()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
