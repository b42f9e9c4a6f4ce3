#!/usr/bin/env python3
"""A proxy on 127.0.0.1 that takes one CONNECT, answers it with
"200 Connection established" and then plays the server at the tunnel's far
end itself, over TLS, with a certificate for --host made at start.

    tunnel_proxy.py --status N [--host levels.test]

Prints "PORT <port> <certificate file>" once it listens (the certificate is
self-signed: the client trusts that file), then, once it has answered,
"CONNECT <target>" as the client asked for it. Serves one connection and
ends; after --give-up seconds it ends anyway. Needs the openssl command.
"""
import argparse
import os
import signal
import socket
import ssl
import subprocess
import sys
import tempfile

BODIES = {200: b"PK level package bytes", 404: b"<html>no such level</html>"}


def read_head(sock):
    head = b""
    while b"\r\n\r\n" not in head:
        got = sock.recv(4096)
        if not got:
            break
        head += got
    return head.decode("latin-1")


def make_certificate(folder, host):
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "2", "-subj", "/CN=" + host, "-addext", "subjectAltName=DNS:" + host,
         "-keyout", key, "-out", cert],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def serve(listener, context, status):
    conn, _ = listener.accept()
    with conn:
        target = read_head(conn).split("\r\n", 1)[0]
        conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        with context.wrap_socket(conn, server_side=True) as tls:
            read_head(tls)
            body = BODIES.get(status, b"page")
            tls.sendall(b"HTTP/1.1 %d Whatever\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s"
                        % (status, len(body), body))
    return target


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--host", default="levels.test")
    parser.add_argument("--give-up", type=int, default=20)
    args = parser.parse_args()
    signal.signal(signal.SIGALRM, lambda *_: sys.exit("tunnel_proxy: nobody came"))
    signal.alarm(args.give_up)
    with tempfile.TemporaryDirectory(prefix="zandrel-tunnel-") as folder:
        cert, key = make_certificate(folder, args.host)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as listener:
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            print("PORT %d %s" % (listener.getsockname()[1], cert), flush=True)
            target = serve(listener, context, args.status)
            print(target, flush=True)


if __name__ == "__main__":
    sys.exit(main())
