"""Baseline for the status round trip: a raw-socket server that answers every request on a
connection with the same recorded bytes, doing no HTTP work at all.

raw_status_server.py RESPONSE_FILE PORT_FILE
Writes its port to PORT_FILE once it listens; ends on SIGTERM.
"""

import signal
import socket
import sys
import threading

HEADER_END = b"\r\n\r\n"
READ_SIZE = 65536


def serve(conn, response):
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    pending = b""
    with conn:
        while True:
            data = conn.recv(READ_SIZE)
            if not data:
                return
            pending += data
            # Requests are GETs without a body: each header block gets one answer.
            while HEADER_END in pending:
                _request, pending = pending.split(HEADER_END, 1)
                conn.sendall(response)


def main(argv):
    response_file, port_file = argv[1], argv[2]
    with open(response_file, "rb") as f:
        response = f.read()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    with open(port_file, "w", encoding="ascii") as f:
        f.write("%d\n" % listener.getsockname()[1])
    while True:
        conn, _addr = listener.accept()
        threading.Thread(target=serve, args=(conn, response), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
