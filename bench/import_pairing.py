"""An import into a large list beside a database's own import.

A row of bench/table.py's table: 1 000 000 new rows (a CSV with a header,
numbers nobody on the list has) imported into a list of 1 000 000 records,
every number checked against the list and the file, beside sqlite3's
.import of the same rows into a table of the same 1 000 000 records whose
number column is UNIQUE (each row looked up in its index, as ours are
against the list). Each run starts from a fresh copy of the list (or the
database), made before the clock starts.

    python3 bench/import_pairing.py build/dialguard [pairs]
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from paired_runs import Row, milliseconds, paired_timings

LIST_RECORDS = 1_000_000
ROWS = 1_000_000


def write_rows(path, count, first=7_000_000_000):
    with open(path, "wb") as out:
        out.write(b"number,real_name,handle\n")
        for start in range(0, count, 10000):
            out.write(b"".join(f"{first + i},New Caller {i},Nh{i % 9973}\n".encode()
                               for i in range(start, min(count, start + 10000))))


def make_database(path, list_path):
    """The list's records in a table whose number is unique."""
    with open(list_path, "rb") as source:
        lines = source.read().split(b"\r\n")
    records = ((lines[i].decode(), lines[i + 1].decode(), lines[i + 2].decode()) for i in range(0, len(lines) - 2, 3))
    with sqlite3.connect(path) as db:
        db.execute("CREATE TABLE callers (number TEXT UNIQUE, real_name TEXT, handle TEXT)")
        db.executemany("INSERT OR IGNORE INTO callers VALUES (?, ?, ?)", records)


def timed(command, cwd):
    """Wall and CPU seconds of one run; any exit status but a crash counts."""
    started = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - started
    if os.waitstatus_to_exitcode(status) < 0:
        raise SystemExit(f"{command[0]} was killed")
    return elapsed, usage.ru_utime + usage.ru_stime


def pairing(binary, list_path, pairs):
    scratch = tempfile.mkdtemp(prefix="dialguard-import-pairing-")
    try:
        rows = os.path.join(scratch, "rows.csv")
        write_rows(rows, ROWS)
        database = os.path.join(scratch, "callers.db")
        make_database(database, list_path)
        folder = os.path.join(scratch, "list")
        os.makedirs(folder)

        def ours():
            shutil.copyfile(list_path, os.path.join(folder, "DGLIST.DAT"))
            return timed([binary, "import", rows], folder)

        def theirs():
            shutil.copyfile(database, os.path.join(folder, "callers.db"))
            return timed(["sqlite3", "callers.db", f".import --csv --skip 1 {rows} callers"], folder)

        return paired_timings(ours, theirs, pairs)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def table_rows(binary, lists, pairs):
    if LIST_RECORDS not in lists or shutil.which("sqlite3") is None:
        return []
    list_path = os.path.join(lists[LIST_RECORDS], "DGLIST.DAT")
    p = pairing(binary, list_path, pairs)
    return [Row("import of 1M new rows", "1M", milliseconds(p.ours), "sqlite3 .import, UNIQUE number",
                milliseconds(p.theirs), p, "≤ 1.0×")]


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/dialguard"
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    from bench_lists import make_list
    scratch = tempfile.mkdtemp(prefix="dialguard-import-list-")
    try:
        list_path = os.path.join(scratch, "DGLIST.DAT")
        make_list(list_path, LIST_RECORDS)
        p = pairing(os.path.abspath(binary), list_path, pairs)
        print(f"import {milliseconds(p.ours)}, sqlite3 {milliseconds(p.theirs)}: {p.ratio:.2f}× "
              f"({p.least:.2f}–{p.most:.2f}), CPU {p.cpu_ratio:.2f}×")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
