"""Several processes, one list: command-line writers and readers running at
once never make or see a torn record, and two nodes adding the same number
at once cannot both succeed.

Run: python3 tests/e2e/test_cli_concurrency.py path/to/dialguard
"""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import hold_list_lock, read_records, record_bytes, Scratch  # noqa: E402

BINARY = None
RECORDS_PER_WRITER = 1000


def writer_rows(writer):
    return [(f"5{writer}{i:08d}", f"Writer {writer} caller {i}", f"w{writer}h{i}") for i in range(RECORDS_PER_WRITER)]


def csv_of(rows):
    return "".join(f"{number},{name},{handle}\r\n" for number, name, handle in rows).encode()


class ConcurrentWriters(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.list_path = self.scratch.file("DGLIST.DAT", record_bytes("5550101234", "Sysop", "Root"))

    def start(self, *args, stdin=None):
        return subprocess.Popen([BINARY, "--list", self.list_path] + list(args), stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def test_two_writers_of_1000_records_each_leave_2000_whole_records(self):
        # Forced imports lock the list for each batch on its own, so the
        # two writers' records interleave; a reader exports all the while.
        sources = [self.scratch.file(f"writer{w}.csv", csv_of(writer_rows(w))) for w in (1, 2)]
        writers = [self.start("import", "--force", "--no-header", source) for source in sources]
        exports = 0
        while any(w.poll() is None for w in writers) or exports == 0:
            reader = self.start("export", "--format", "tsv")
            out, err = reader.communicate(timeout=60)
            self.assertEqual((reader.returncode, err), (0, b""), "a reader met a torn record")
            lines = out.split(b"\n")
            self.assertEqual(lines[-1], b"")
            self.assertTrue(all(line.count(b"\t") == 2 for line in lines[:-1]))
            exports += 1
        for writer in writers:
            out, err = writer.communicate(timeout=120)
            self.assertEqual(writer.returncode, 0, err)
            self.assertEqual(err, f"dialguard: import: {RECORDS_PER_WRITER} added, 0 skipped\n".encode())
        records = read_records(self.scratch.bytes_of("DGLIST.DAT"))
        self.assertEqual(len(records), 1 + 2 * RECORDS_PER_WRITER)
        expected = {tuple(field.encode() for field in row) for w in (1, 2) for row in writer_rows(w)}
        self.assertEqual(set(records[1:]), expected)
        # each writer's records keep their own order
        for w in (1, 2):
            own = [r for r in records[1:] if r[0].startswith(f"5{w}".encode())]
            self.assertEqual(own, [tuple(f.encode() for f in row) for row in writer_rows(w)])

    def add_filler(self, count):
        filler = b"".join(record_bytes(f"4{i:09d}", f"Caller {i}", "Filler") for i in range(count))
        with open(self.list_path, "ab") as out:
            out.write(filler)

    def test_two_nodes_adding_one_number_at_once_cannot_both_succeed(self):
        # Both nodes are held at their first lock and let go together, so
        # their duplicate scans run side by side.
        self.add_filler(100000)
        for round_number in range(12):
            number = f"55599{round_number:05d}"
            with hold_list_lock(self.list_path):
                nodes = [self.start("add", number, f"Node {n}", "Twin") for n in (1, 2)]
                time.sleep(0.2)
            statuses = []
            for node in nodes:
                node.communicate(timeout=60)
                statuses.append(node.returncode)
            self.assertEqual(sorted(statuses), [0, 1], f"round {round_number}")
            held = [r for r in read_records(self.scratch.bytes_of("DGLIST.DAT")) if r[0] == number.encode()]
            self.assertEqual(len(held), 1, f"round {round_number}")

    def test_add_holds_the_exclusive_lock_from_its_scan_to_its_append(self):
        # Catching the add inside its duplicate scan races a fast scan: an
        # attempt that misses it (the add done, or past its scan, before it
        # is stopped) is tried again on a list twice as long.
        filler = 300000
        for attempt in range(6):
            self.add_filler(filler)
            number = f"55599{attempt:05d}"
            size_before = os.path.getsize(self.list_path)
            first = self.start("add", number, "Node 1", "Twin")
            self.addCleanup(lambda first=first: first.poll() is None and first.kill())
            if wait_for_exclusive_flock(first.pid, process=first):
                os.kill(first.pid, signal.SIGSTOP)
                if holds_exclusive_flock(first.pid) and has_open_for_reading(first.pid, self.list_path) \
                        and os.path.getsize(self.list_path) == size_before:
                    break
                os.kill(first.pid, signal.SIGCONT)
            first.communicate(timeout=60)
            filler *= 2
        else:
            self.fail("the first add was never caught holding the exclusive lock in its scan")
        # Caught holding the exclusive lock with the list open for reading:
        # the lock covers the duplicate scan, not just the append.
        second = self.start("add", number, "Node 2", "Twin")
        time.sleep(1.0)
        self.assertIsNone(second.poll(), "the second add went ahead while the first held the list")
        os.kill(first.pid, signal.SIGCONT)
        first.communicate(timeout=60)
        _, err = second.communicate(timeout=60)
        self.assertEqual((first.returncode, second.returncode), (0, 1), err)
        self.assertIn(f"{number} is already on the list (Node 1, Twin)".encode(), err)


def holds_exclusive_flock(pid):
    """Whether pid holds (not waits for) an exclusive flock now."""
    with open("/proc/locks") as locks:
        for line in locks:
            fields = line.split()
            if "->" in fields:
                continue  # a waiter, not a holder
            if fields[1:5] == ["FLOCK", "ADVISORY", "WRITE", str(pid)]:
                return True
    return False


def wait_for_exclusive_flock(pid, seconds=20, process=None):
    """Polls /proc/locks until pid holds an exclusive flock; False when the
    time is up or the process has ended first."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if holds_exclusive_flock(pid):
            return True
        if process is not None and process.poll() is not None:
            return False
    return False


def has_open_for_reading(pid, path):
    """Whether pid has path open with O_RDONLY."""
    real = os.path.realpath(path)
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") != real:
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                flags = next(int(line.split()[1], 8) for line in info if line.startswith("flags:"))
        except OSError:
            continue
        if flags & os.O_ACCMODE == os.O_RDONLY:
            return True
    return False


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_cli_concurrency.py path/to/dialguard")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
