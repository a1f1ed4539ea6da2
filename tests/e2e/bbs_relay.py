"""A BBS-style wrapper for the door tests: runs the command given on a
socket pair, as a BBS runs a door over its caller's connection, and relays
between that socket and its own terminal: the caller's bytes one at a time
with a short pause between (a slow line, so that every key sequence is split
across reads), the door's output as it comes. Ends with the door's status,
and closes the door's input when its own terminal hangs up.

Run: python3 bbs_relay.py COMMAND [ARGUMENTS...]
"""

import os
import select
import socket
import subprocess
import sys
import termios
import time
import tty

PAUSE_SECONDS = 0.02


def main():
    ours, doors = socket.socketpair()
    door = subprocess.Popen(sys.argv[1:], stdin=doors, stdout=doors, close_fds=True)
    doors.close()
    terminal = sys.stdin.fileno()
    saved = termios.tcgetattr(terminal)
    tty.setraw(terminal)
    try:
        while door.poll() is None:
            ready, _, _ = select.select([terminal, ours], [], [], 0.1)
            if terminal in ready:
                try:
                    typed = os.read(terminal, 4096)
                except OSError:
                    typed = b""
                if not typed:
                    ours.shutdown(socket.SHUT_WR)  # the caller hung up
                    break
                for byte in typed:
                    ours.sendall(bytes([byte]))
                    time.sleep(PAUSE_SECONDS)
            if ours in ready:
                shown = ours.recv(65536)
                if shown:
                    os.write(sys.stdout.fileno(), shown)
        status = door.wait()
        while True:
            shown = ours.recv(65536)
            if not shown:
                break
            os.write(sys.stdout.fileno(), shown)
    finally:
        termios.tcsetattr(terminal, termios.TCSANOW, saved)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
