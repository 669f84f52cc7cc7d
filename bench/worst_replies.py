"""A controller that answers with the worst replies a server can send within the client's limits,
for the benchmark's memory and time figures of replies that are not bodies of 2xx.

Usage: worst_replies.py ADDRESS PORT. The host name of the registration (in the instance
request's query, in the policy request's form) chooses the reply to both requests:

  error-gzip      500 with a gzip body inflating to just under the 16 MiB body limit, every byte
                  one the error line escapes (four bytes shown per byte)
  error-plain     500 with a plain body of just under 16 MiB of such bytes
  bodies          200 with a body of just under 16 MiB, to both requests
  fields          200 with a head of 2.5 million tiny fields, just under the 10 MiB head limit
  long-field      200 with one field of just under 10 MiB, every byte escaped in the trace
  long-reason     200 with a reason phrase of just under 10 MiB
  interim         400000 interim replies (100 Continue) before a 200
  interim-fields  interim replies of many tiny fields each, together just under the head limit
  long-location   a redirect to a path of just under 10 MiB, which then answers 200
  bad-location    a redirect to a Location of just under 10 MiB that is no URL
"""
import socketserver
import sys
import zlib

MIB = 1 << 20
BODY_LIMIT = 16 * MIB
HEAD_LIMIT = 10 * MIB
SLACK = 4096  # room for the status line and the framing fields


def gzipped(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    return packer.compress(data) + packer.flush()


def reply(status_line, fields, body):
    head = status_line + b"\r\n" + b"".join(f + b"\r\n" for f in fields)
    return head + b"Content-Length: %d\r\n\r\n" % len(body) + body


def interim_with_fields(count):
    return b"HTTP/1.1 103 Early Hints\r\n" + b"a:\r\n" * count + b"\r\n"


ESCAPED = b"\x01" * (BODY_LIMIT - 1)
FILLER = b"\xff" * (HEAD_LIMIT - SLACK)
ONE_INTERIM = b"HTTP/1.1 100 Continue\r\n\r\n"
REPLIES = {
    "error-gzip": reply(b"HTTP/1.1 500 Internal Server Error", [b"Content-Encoding: gzip"],
                        gzipped(ESCAPED)),
    "error-plain": reply(b"HTTP/1.1 500 Internal Server Error", [], ESCAPED),
    "bodies": reply(b"HTTP/1.1 200 OK", [], ESCAPED),
    "fields": reply(b"HTTP/1.1 200 OK", [b"a:"] * ((HEAD_LIMIT - SLACK) // 4), b"ok\n"),
    "long-field": reply(b"HTTP/1.1 200 OK", [b"X-Long: " + FILLER], b"ok\n"),
    "long-reason": reply(b"HTTP/1.1 200 " + FILLER, [], b"ok\n"),
    "interim": ONE_INTERIM * ((HEAD_LIMIT - SLACK) // len(ONE_INTERIM))
    + reply(b"HTTP/1.1 200 OK", [], b"ok\n"),
    "long-location": reply(b"HTTP/1.1 302 Found",
                           [b"Location: /" + b"a" * (HEAD_LIMIT - SLACK) + b"?hostname=done"], b""),
    "bad-location": reply(b"HTTP/1.1 302 Found", [b"Location: http://" + FILLER], b""),
    "done": reply(b"HTTP/1.1 200 OK", [], b"ok\n"),
    "interim-fields": interim_with_fields(250000) * 10 + reply(b"HTTP/1.1 200 OK", [], b"ok\n"),
}


def kind_of(target, body):
    for text in (target, body):
        for part in text.replace("?", "&").split("&"):
            if part.startswith("hostname="):
                return part[len("hostname="):]
    return ""


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        while True:
            line = self.rfile.readline().decode("latin-1")
            if not line:
                return
            length = 0
            while True:
                field = self.rfile.readline()
                if field in (b"\r\n", b"\n", b""):
                    break
                name, _, value = field.decode("latin-1").partition(":")
                if name.lower() == "content-length":
                    length = int(value)
            body = self.rfile.read(length).decode("latin-1")
            parts = line.split(" ")
            answer = REPLIES.get(kind_of(parts[1] if len(parts) > 1 else "", body))
            if answer is None:
                return
            try:
                self.wfile.write(answer)
                self.wfile.flush()
            except OSError:
                return  # the client gave up


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


with Server((sys.argv[1], int(sys.argv[2])), Handler) as server:
    print("listening", flush=True)
    server.serve_forever()
