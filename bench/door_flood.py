"""What a flood of keys costs `dialguard door`: a caller (or a line
fault) sending megabytes at the main prompt.

Runs the real binary as a door on a pseudo-terminal of 80 x 25 and, for
each flood size, writes that many bytes of 'x' while reading what the door
sends, then measures: the door's peak memory (VmHWM) before and after, the
CPU seconds it used for the flood, and how long after the flood's last
byte it takes for an Esc and ".q" Enter to bring the goodbye screen (the
type-ahead worked off). Prints one table; there is no pass or fail.

Run: python3 bench/door_flood.py path/to/dialguard [MEBIBYTES...]
"""

import os
import sys
import tempfile
import threading
import time

from pty_spawn import read_until_quiet, spawn_on_pty

GOODBYE = b"Thank you for using"


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def drain(fd, stop):
    while not stop.is_set():
        read_until_quiet(fd, 0.05, limit_seconds=0.5)


def one_flood(binary, mebibytes):
    with tempfile.TemporaryDirectory() as folder:
        pid, fd = spawn_on_pty(binary, folder, arguments=["door"])
        read_until_quiet(fd, 0.5)
        before_kib, before_cpu = peak_kib(pid), cpu_seconds(pid)
        stop = threading.Event()
        reader = threading.Thread(target=drain, args=(fd, stop), daemon=True)
        reader.start()
        chunk = b"x" * 65536
        for _ in range(mebibytes * 16):
            os.write(fd, chunk)
        flood_over = time.monotonic()
        stop.set()
        reader.join()
        os.write(fd, b"\x1b")
        time.sleep(0.3)
        os.write(fd, b".q\r")
        seen = b""
        while GOODBYE not in seen and time.monotonic() - flood_over < 60:
            seen += read_until_quiet(fd, 0.05, limit_seconds=0.5)
        worked_off = time.monotonic() - flood_over
        after_kib, after_cpu = peak_kib(pid), cpu_seconds(pid)
        os.write(fd, b"x")
        read_until_quiet(fd, 0.5)
        os.waitpid(pid, 0)
        os.close(fd)
        return before_kib, after_kib, after_cpu - before_cpu, worked_off


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: door_flood.py path/to/dialguard [MEBIBYTES...]")
    binary = os.path.abspath(sys.argv[1])
    sizes = [int(size) for size in sys.argv[2:]] or [10, 40]
    print("flood at the main prompt         peak before   peak after   CPU for it   goodbye after")
    for mebibytes in sizes:
        before, after, cpu, worked_off = one_flood(binary, mebibytes)
        print(f"  {mebibytes:4d} MiB of keys               {before / 1024:6.1f} MiB   {after / 1024:6.1f} MiB"
              f"     {cpu:6.2f} s       {worked_off:6.2f} s")


if __name__ == "__main__":
    main()
