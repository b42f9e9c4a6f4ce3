#!/usr/bin/env python3
"""Stand-in HTTP server for the network tests, on 127.0.0.1 at an ephemeral port.

GET serves files below --root. POST stores the request (headers and body) as
posts/<n>.bin below the root and answers with the bytes of post_reply.txt, when
that file exists. A file named status_<path with / as _> holding a number makes
that path answer with that status instead. Prints "PORT <n>" once listening and
stops on SIGTERM or when its standard input closes.
"""
import argparse
import http.server
import os
import sys
import threading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    post_count = [0]
    lock = threading.Lock()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **kw):
            super().__init__(*a, directory=root, **kw)

        def log_message(self, *a):
            pass

        def forced_status(self):
            name = "status_" + self.path.strip("/").replace("/", "_")
            path = os.path.join(root, name)
            if os.path.isfile(path):
                with open(path) as f:
                    return int(f.read().strip())
            return None

        def do_GET(self):
            status = self.forced_status()
            if status is not None:
                self.send_error(status)
                return
            super().do_GET()

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            with lock:
                post_count[0] += 1
                n = post_count[0]
            os.makedirs(os.path.join(root, "posts"), exist_ok=True)
            with open(os.path.join(root, "posts", "%d.bin" % n), "wb") as f:
                f.write(("%s %s\r\n" % (self.command, self.path)).encode())
                f.write(bytes(self.headers))
                f.write(body)
            status = self.forced_status() or 200
            reply = b""
            reply_path = os.path.join(root, "post_reply.txt")
            if os.path.isfile(reply_path):
                with open(reply_path, "rb") as f:
                    reply = f.read()
            self.send_response(status)
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        server.shutdown()

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
