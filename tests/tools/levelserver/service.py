"""The level service of tools/levelserver started for a test on loopback,
and raw requests to it."""
import os
import socket
import subprocess
import sys


def start(root, levels, log, errors, *extra):
    """The service serving the folder levels, with its --log file and its
    standard error (a file) given; returns it and its port."""
    server = subprocess.Popen([sys.executable, os.path.join(root, "tools", "levelserver", "levelserver.py"),
                               "--dir", levels, "--port", "0", "--log", log, *extra],
                              stdout=subprocess.PIPE, stderr=errors, text=True)
    return server, int(server.stdout.readline().split()[1])


def request(path):
    return ("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % path).encode("ascii")


def exchange(port, raw):
    """Sends the bytes raw, then reads the answer until the service closes."""
    with socket.create_connection(("127.0.0.1", port), timeout=20) as client:
        client.sendall(raw)
        answer = b""
        while chunk := client.recv(65536):
            answer += chunk
    return answer
