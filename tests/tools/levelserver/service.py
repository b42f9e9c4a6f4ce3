"""The level service of tools/levelserver started for a test on loopback,
and raw requests to it."""
import contextlib
import os
import signal
import socket
import subprocess
import sys
import tempfile


def start(root, levels, log, errors, *extra):
    """The service serving the folder levels, with its --log file and its
    standard error (a file) given; returns it and its port."""
    server = subprocess.Popen([sys.executable, os.path.join(root, "tools", "levelserver", "levelserver.py"),
                               "--dir", levels, "--port", "0", "--log", log, *extra],
                              stdout=subprocess.PIPE, stderr=errors, text=True)
    return server, int(server.stdout.readline().split()[1])


class Served:
    """What a test reads once the service has stopped: its --log file and
    its standard error, each whole ("" for a log never written)."""
    logged = ""
    said = ""
    errors_path = None

    def said_so_far(self):
        """Its standard error while it runs."""
        return open(self.errors_path).read()


@contextlib.contextmanager
def serving(root, levels_of, *extra):
    """The service in a folder of its own, serving the levels of the
    dictionary levels_of (an id's bytes) from its "levels" folder; yields its
    port, the levels folder and a Served that is filled in once it stops."""
    served = Served()
    with tempfile.TemporaryDirectory() as work:
        levels = os.path.join(work, "levels")
        os.mkdir(levels)
        for level_id, data in levels_of.items():
            with open(os.path.join(levels, "%d.zip" % level_id), "wb") as f:
                f.write(data)
        log = os.path.join(work, "requests.log")
        served.errors_path = os.path.join(work, "stderr")
        with open(served.errors_path, "w+") as errors:
            server, port = start(root, levels, log, errors, *extra)
            try:
                yield port, levels, served
            finally:
                server.send_signal(signal.SIGTERM)
                server.wait(timeout=20)
            served.said = open(errors.name).read()
        if os.path.exists(log):
            served.logged = open(log, encoding="utf-8").read()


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
