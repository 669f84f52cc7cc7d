"""A controller whose replies would fill a client's memory, for the benchmark's memory figures.

Usage: hostile_controller.py ADDRESS PORT. The instance request of a host named "bomb" is answered
with a gzip body that inflates to 256 MiB; that of a host named "large" with a plain 64 MiB body
read until the connection closes (no length announced, so the client sees it grow).
"""
import socketserver
import sys
import zlib


def gzip_of_zeros(size):
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    block = bytes(1 << 20)
    parts = [packer.compress(block) for _ in range(size >> 20)]
    parts.append(packer.flush())
    return b"".join(parts)


BOMB = gzip_of_zeros(256 << 20)
LARGE = b"x" * (64 << 20)


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        line = self.rfile.readline().decode("latin-1")
        while self.rfile.readline() not in (b"\r\n", b"\n", b""):
            pass
        if "hostname=bomb" in line:
            head = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: %d\r\n\r\n"
            body = BOMB
            head = (head % len(body)).encode()
        else:
            head = b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"
            body = LARGE
        try:
            self.wfile.write(head + body)
        except OSError:
            pass  # the client gave up at its limit


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


with Server((sys.argv[1], int(sys.argv[2])), Handler) as server:
    print("listening", flush=True)
    server.serve_forever()
