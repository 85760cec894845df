#!/usr/bin/env python3
"""Slow-client load against a running server: N connections send a request
head one byte every few seconds (never finishing it), then one normal terminal
calls the server. Prints how many trickling connections the server still holds
and how long the terminal waited.

    python3 bench/slow_clients.py --port 8080 --connections 1100 --seconds 30

Before the header deadline and the room-making under connection pressure, the
terminal got nothing while the trickle went on; now it is answered at once and
each trickling connection is closed at the header deadline (HeaderTimeoutSeconds).
Raise `ulimit -n` above the connection count first."""
import argparse
import socket
import time

parser = argparse.ArgumentParser()
parser.add_argument("--host", default="127.0.0.1")
parser.add_argument("--port", type=int, default=8080)
parser.add_argument("--connections", type=int, default=1100)
parser.add_argument("--interval", type=float, default=10.0, help="seconds between bytes")
parser.add_argument("--seconds", type=float, default=30.0, help="how long to trickle")
args = parser.parse_args()

HEAD = b"GET /datasnap/rest/TMarvane/GetDate HTTP/1.1\r\nHost: x\r\nX-Slow: "
peers = []
for _ in range(args.connections):
    try:
        s = socket.create_connection((args.host, args.port), timeout=2)
        s.sendall(HEAD[:10])
        s.setblocking(False)
        peers.append(s)
    except OSError:
        break
print(f"opened {len(peers)} trickling connections")


def terminal():
    start = time.monotonic()
    try:
        with socket.create_connection((args.host, args.port), timeout=15) as s:
            s.sendall(b"GET /datasnap/rest/TMarvane/GetDate HTTP/1.1\r\nHost: x\r\n"
                      b"Connection: close\r\n\r\n")
            answer = s.recv(64)
        status = answer.split(b"\r\n", 1)[0].decode(errors="replace") or "(closed)"
    except OSError as e:
        status = f"({e.__class__.__name__})"
    return status, time.monotonic() - start


status, waited = terminal()
print(f"terminal at start: {status} after {waited:.2f} s")
end = time.monotonic() + args.seconds
while time.monotonic() < end:
    time.sleep(args.interval)
    alive = 0
    for s in peers:
        try:
            s.send(b"x")
            data = s.recv(1, socket.MSG_PEEK)
            if data == b"":
                continue
            alive += 1
        except BlockingIOError:
            alive += 1
        except OSError:
            pass
    status, waited = terminal()
    print(f"still held: {alive}; terminal: {status} after {waited:.2f} s")
for s in peers:
    s.close()
