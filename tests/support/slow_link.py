#!/usr/bin/env python3
"""A slow link between a terminal and a program, as ssh over a long route is.

Runs the program on a pseudo-terminal of its own and passes every byte both
ways, each `--delay` seconds late; the first byte after the first ESC that
the terminal sends waits `--stall` seconds more (a link that stalls inside
an answer). The terminal's size goes to the program; the program's exit
status is this script's. The terminal's own modes are raw while it runs,
and as found after.

    slow_link.py --delay 0.15 --stall 0.6 -- PROGRAM [ARGUMENT...]
"""
import argparse
import fcntl
import os
import pty
import select
import sys
import termios
import time
import tty


def drain(fd):
    """Whatever the program wrote last, once it has ended."""
    data = b""
    while select.select([fd], [], [], 0)[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--delay", type=float, default=0.15)
    parser.add_argument("--stall", type=float, default=0.0)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = [word for word in options.program if word != "--"]

    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)
        os.execvp(command[0], command)
    found = termios.tcgetattr(0)
    tty.setraw(0)
    inbound, outbound = [], []  # (due, bytes)
    stalled = False
    status = None
    try:
        while status is None or outbound:
            now = time.monotonic()
            for queue, fd in ((inbound, master), (outbound, 1)):
                while queue and queue[0][0] <= now:
                    os.write(fd, queue.pop(0)[1])
            due = [queue[0][0] for queue in (inbound, outbound) if queue]
            wait = max(0.0, min(due) - now) if due else 0.05
            readable, _, _ = select.select([0, master] if status is None else [], [], [],
                                           min(wait, 0.05))
            now = time.monotonic()
            if 0 in readable:
                data = os.read(0, 4096)
                for byte in data:
                    late = now + options.delay
                    if inbound and inbound[-1][0] > late:
                        late = inbound[-1][0]  # bytes keep their order
                    inbound.append((late, bytes([byte])))
                    if byte == 0x1B and not stalled and options.stall > 0:
                        stalled = True
                        now += options.stall  # what comes after it waits more
            if master in readable:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    data = b""
                if data:
                    outbound.append((now + options.delay, data))
            if status is None:
                done, code = os.waitpid(pid, os.WNOHANG)
                if done == pid:
                    status = os.waitstatus_to_exitcode(code)
                    outbound.append((now + options.delay, drain(master)))
    finally:
        termios.tcsetattr(0, termios.TCSANOW, found)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
