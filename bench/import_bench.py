"""How a big import goes, and what it costs the other nodes.

In a scratch folder: a phone list of a million records and a CSV of
200 000 new rows (a header, LF line ends). Measures:
  - import (duplicates checked against the list, batch by batch under the
    lock) and import --force: the time and the peak memory;
  - beside the import without --force, a check of an absent number run in
    a loop, and a reader that takes the list's shared lock again and again:
    the longest time either waited (the target is under half a second;
    each batch aims at holding the lock about 50 ms beside its scan of the
    list);
  - the peak memory of an import whose input is one line of 1 GB (refused
    at the 256th character of its field) and of 1 000 000 valid rows
    through a dry run (one batch of rows held, whatever the input).
Prints what it measured; there is no pass or fail.

Run: python3 bench/import_bench.py path/to/dialguard [list_records] [rows]
"""

import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from bench_lists import make_numbered_list


def build_rows(path, count, first=7770000000):
    with open(path, "wb") as out:
        out.write(b"number,real_name,handle\n")
        for start in range(0, count, 10000):
            out.write(b"".join(f"{first + i},New Caller {i},Nh{i}\n".encode()
                               for i in range(start, min(count, start + 10000))))


def run_measured(command, cwd, stdin=None):
    """Runs command; returns (status, seconds, peak memory in MiB)."""
    started = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=stdin if stdin is not None else subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    process.stderr.close()
    return os.waitstatus_to_exitcode(status), time.perf_counter() - started, usage.ru_maxrss / 1024


class Beside:
    """check -q in a loop, and a shared-lock sampler, while an import runs."""

    def __init__(self, binary, folder, list_path):
        self.binary, self.folder, self.list_path = binary, folder, list_path
        self.check_times, self.lock_waits = [], []
        self.running = True
        self.threads = [threading.Thread(target=self.checks), threading.Thread(target=self.locks)]

    def checks(self):
        while self.running:
            started = time.perf_counter()
            subprocess.run([self.binary, "check", "-q", "1234567890"], cwd=self.folder,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.check_times.append(time.perf_counter() - started)

    def locks(self):
        with open(self.list_path, "rb") as held:
            while self.running:
                started = time.perf_counter()
                fcntl.flock(held, fcntl.LOCK_SH)
                self.lock_waits.append(time.perf_counter() - started)
                fcntl.flock(held, fcntl.LOCK_UN)
                time.sleep(0.002)

    def __enter__(self):
        for thread in self.threads:
            thread.start()
        return self

    def __exit__(self, *_):
        self.running = False
        for thread in self.threads:
            thread.join()


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2] if ordered else 0


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    list_records = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 200_000
    folder = tempfile.mkdtemp(prefix="dialguard-import-bench-")
    try:
        list_path = os.path.join(folder, "DGLIST.DAT")
        original = os.path.join(folder, "original.dat")
        csv_path = os.path.join(folder, "rows.csv")
        make_numbered_list(original, list_records)
        build_rows(csv_path, rows)
        print(f"{rows} rows into a list of {list_records} records "
              f"({os.path.getsize(original) // 2**20} MiB):")

        shutil.copy(original, list_path)
        status, seconds, memory = run_measured([binary, "import", "--force", csv_path], folder)
        print(f"  import --force        {seconds:6.2f} s   peak {memory:5.1f} MiB   status {status}")

        shutil.copy(original, list_path)
        with Beside(binary, folder, list_path) as beside:
            status, seconds, memory = run_measured([binary, "import", csv_path], folder)
        print(f"  import                {seconds:6.2f} s   peak {memory:5.1f} MiB   status {status}")
        print(f"  beside it: {len(beside.check_times)} checks, median {median(beside.check_times) * 1000:.0f} ms, "
              f"longest {max(beside.check_times) * 1000:.0f} ms; {len(beside.lock_waits)} shared locks, "
              f"longest wait {max(beside.lock_waits) * 1000:.0f} ms")

        shutil.copy(original, list_path)
        long_line = subprocess.Popen(["sh", "-c", "printf 'number,real_name,handle\\n555,'; "
                                      "head -c 1073741824 /dev/zero | tr '\\0' x"], stdout=subprocess.PIPE)
        status, seconds, memory = run_measured([binary, "import", "-"], folder, stdin=long_line.stdout)
        long_line.stdout.close()
        long_line.kill()
        long_line.wait()
        print(f"  a 1 GB line, refused  {seconds:6.2f} s   peak {memory:5.1f} MiB   status {status}")

        many = os.path.join(folder, "many.csv")
        build_rows(many, 1_000_000, first=8880000000)
        status, seconds, memory = run_measured([binary, "import", "--dry-run", many], folder)
        print(f"  1 000 000 rows, --dry-run {seconds:6.2f} s   peak {memory:5.1f} MiB   status {status}")
        status, seconds, memory = run_measured([binary, "import", many], folder)
        print(f"  1 000 000 rows        {seconds:6.2f} s   peak {memory:5.1f} MiB   status {status}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
