"""Killing real writers in the middle of their work, and judging the list
they leave.

A writer is run under strace with fault injection: an appender's limited
to the system calls that touch the list, DGLIST.BAD or DGLIST.LCK (-P); a
rewriter's (remove, edit, ban, unban, and an import whose batches are
written whole through a new file, none of which has a name until it is put
in place) on every call of the kinds that change files. A dry run
counts each kind of call (openat, flock, pread64, write, fsync, ftruncate,
linkat, rename, close ...), and then one run per call kills the writer
(SIGKILL, on the call's entry) at exactly that call. Kills at random
moments come on top. After every kill the list must hold only whole
records (but for a part planted there on purpose), DGLIST.BAD no entry
twice in a row, the ban file whole lines, a stale DGLIST.DAT.tmp planted
beforehand must be untouched, the list must take the next add, and every
record reported stored must be found by check.

Shared by tests/e2e/test_crash.py (a few hundred kills) and
bench/crash_kills.py (the 1,000-kill figure).
"""

import collections
import os
import random
import re
import shutil
import signal
import subprocess
import time

from harness import DialguardSession, read_records, record_bytes, run, Scratch

SYSOP = record_bytes("5550101234", "Sysop", "Root")
# What a writer killed between the lines of a record left, in the days
# when a record was several writes.
OLD_FRAGMENT = b"5550109999\r\nHalf Wri"
# A temporary file of the fixed name an older version used, which no
# rewrite may open, reuse or remove.
STALE_TMP = b"stale temporary file\r\n"

_CALL = re.compile(rb"^(?:\d+ +)?([a-z0-9_]+)\(")


class Judge:
    """One list, the numbers reported stored on it, and the verdicts."""

    def __init__(self, binary, folder, start=SYSOP):
        self.binary = binary
        self.folder = folder
        self.list_path = os.path.join(folder, "DGLIST.DAT")
        with open(self.list_path, "wb") as out:
            out.write(start)
        with open(os.path.join(folder, "DGLIST.DAT.tmp"), "wb") as out:
            out.write(STALE_TMP)
        self.planted = False  # a part of a record put at the end this round
        self.stored = ["5550101234"]
        self.checked = 0  # of stored, those check has found
        self.serial = 0
        self.jammed = []

    def next_number(self):
        self.serial += 1
        return f"7{os.getpid() % 100:02d}{self.serial % 10_000_000:07d}"

    def cli(self, *args, timeout=30):
        status, _, err = run(self.binary, args, self.folder, timeout=timeout)
        return status, err

    def judge(self, what):
        """After a kill: the next add succeeds, every stored record is
        found, the list is whole records. A failure is kept, not raised, so
        that a run can count them."""
        problems = self.left_whole()
        number = self.next_number()
        status, err = self.cli("add", number, "After Kill", "Judge")
        if status != 0:
            problems.append(f"the next add failed ({status}): {err.strip()}")
        else:
            self.stored.append(number)
        with open(self.list_path, "rb") as source:
            data = source.read()
        try:
            read_records(data)
        except ValueError as torn:
            problems.append(f"the list is not whole records: {torn}")
        status, err = self.cli("export")
        if status != 0:
            problems.append(f"export failed ({status}): {err.strip()}")
        on_list = {fields[0].decode("latin-1") for fields in _records_or_empty(data)}
        missing = [n for n in self.stored if n not in on_list]
        if missing:
            problems.append(f"{len(missing)} records reported stored are gone, first {missing[0]}")
        else:
            # The records reported stored since the last verdict are asked
            # for by check too (the older ones were, and are still there);
            # of a large import's, its last few.
            for number in self.stored[self.checked:][-5:]:
                status, _ = self.cli("check", "-q", number)
                if status != 0:
                    problems.append(f"check does not find {number}")
        self.checked = len(self.stored)
        if problems:
            self.jammed.append(f"{what}: " + "; ".join(problems))
            # Start afresh, so that one jam is counted once.
            with open(self.list_path, "wb") as out:
                out.write(SYSOP)
            self.stored = ["5550101234"]
            self.checked = 0
        return not problems

    def left_whole(self):
        """What the killed writer left, before anything mends it: whole
        records (a part planted this round may still stand at the end), no
        side-file entry twice in a row, whole ban lines, the stale
        temporary file as it was."""
        problems = []
        with open(self.list_path, "rb") as source:
            data = source.read()
        if self.planted and data.endswith(OLD_FRAGMENT):
            data = data[:-len(OLD_FRAGMENT)]
        self.planted = False
        try:
            read_records(data)
        except ValueError as torn:
            problems.append(f"the writer tore the list: {torn}")
        bad = os.path.join(self.folder, "DGLIST.BAD")
        if os.path.exists(bad):
            with open(bad, "rb") as source:
                entries = re.split(rb"(?=-- part of a record cut from )", source.read())
            if any(a == b for a, b in zip(entries, entries[1:]) if a):
                problems.append("DGLIST.BAD holds one entry twice in a row")
        bans = os.path.join(self.folder, "DGBANS.DAT")
        if os.path.exists(bans):
            with open(bans, "rb") as source:
                ban_bytes = source.read()
            if ban_bytes and not ban_bytes.endswith(b"\n"):
                problems.append(f"the ban file ends inside a line: {ban_bytes[-40:]!r}")
        with open(os.path.join(self.folder, "DGLIST.DAT.tmp"), "rb") as source:
            if source.read() != STALE_TMP:
                problems.append("the stale DGLIST.DAT.tmp was changed")
        return problems

    def tear(self):
        """Leaves the list ending inside a record, as an old writer did (once:
        a writer that does not append leaves the part there)."""
        with open(self.list_path, "rb") as source:
            data = source.read()
        if not data.endswith(OLD_FRAGMENT):
            with open(self.list_path, "ab") as out:
                out.write(OLD_FRAGMENT)
        self.planted = True

    def append_victim(self, handle="Victim"):
        """A record for a rewriter to change, not counted as stored."""
        number = self.next_number()
        data = record_bytes(number, "Rewrite Me", handle)
        with open(self.list_path, "rb+") as out:
            out.seek(0, os.SEEK_END)
            # After a planted part the record would be read as its end.
            if self.planted:
                out.seek(-len(OLD_FRAGMENT), os.SEEK_END)
                out.write(data + OLD_FRAGMENT)
            else:
                out.write(data)
        return number

    def append_ban(self, pattern):
        with open(os.path.join(self.folder, "DGBANS.DAT"), "ab") as out:
            out.write(pattern.encode() + b"\r\n")


def _records_or_empty(data):
    try:
        return read_records(data)
    except ValueError:
        return []


class Writer:
    """One kind of append: its arguments, its input, and which numbers a
    finished run has stored."""

    def __init__(self, name, make_args, rewrites=False):
        self.name = name
        self.make_args = make_args  # judge -> (args, numbers it stores)
        self.rewrites = rewrites  # its new file has no name: trace every call, not the list's

    def __repr__(self):
        return self.name


def _import_source(judge, force, rows=3):
    numbers = [judge.next_number() for _ in range(rows)]
    csv = ("number,real_name,handle\r\n" + "".join(f"{n},Imported {n},Row\r\n" for n in numbers)).encode()
    source = os.path.join(judge.folder, "in.csv")
    with open(source, "wb") as out:
        out.write(csv)
    return (["import"] + (["--force"] if force else []) + [source]), numbers


WRITERS = [
    Writer("add", lambda j: ((lambda n: (["add", n, "Killed Writer", "Kill"], [n]))(j.next_number()))),
    Writer("add --force",
           lambda j: ((lambda n: (["add", "--force", n, "Killed Writer", "Kill"], [n]))(j.next_number()))),
    Writer("import", lambda j: _import_source(j, False)),
    Writer("import --force", lambda j: _import_source(j, True)),
]

# A batch of many pages, for kills at random moments inside its writes.
LARGE_IMPORT = Writer("large import", lambda j: _import_source(j, True, 20000))

REWRITERS = [
    Writer("remove", lambda j: (["remove", j.append_victim()], []), rewrites=True),
    Writer("edit", lambda j: (["edit", j.append_victim(), "--handle", "Edited"], []), rewrites=True),
    Writer("ban", lambda j: (["ban", f"8{j.next_number()[1:]}^"], []), rewrites=True),
    Writer("unban", lambda j: ((lambda p: (j.append_ban(p), ["unban", p])[1])(f"9{j.next_number()[1:]}^"), []),
           rewrites=True),
]

# The calls a rewriter is killed at, on whatever file they are made.
_REWRITE_CALLS = "openat,write,pwrite64,fsync,fdatasync,linkat,rename,renameat,renameat2,flock,ftruncate,fchown," \
                 "fchmod,unlink,close"


def strace_available():
    return shutil.which("strace") is not None


def _strace_prefix(cwd, extra, rewrites=False):
    if rewrites:
        return ["strace", "-f", "-qq", "-e", f"trace={_REWRITE_CALLS}"] + extra
    return ["strace", "-f", "-qq"] + [a for name in ("DGLIST.DAT", "DGLIST.BAD", "DGLIST.LCK")
                                      for a in ("-P", os.path.join(cwd, name))] + extra


def count_calls(binary, args, cwd, rewrites=False):
    """The calls of each kind that a run of args makes on the list and the
    side file (a rewriter: on any file), counted from a dry run under
    strace."""
    log = os.path.join(cwd, "strace.log")
    subprocess.run(_strace_prefix(cwd, ["-o", log], rewrites) + [binary] + args, cwd=cwd, capture_output=True,
                   timeout=60)
    counts = collections.Counter()
    with open(log, "rb") as trace:
        for line in trace:
            match = _CALL.match(line)
            if match:
                counts[match.group(1).decode()] += 1
    os.remove(log)
    return counts


def kill_at(binary, args, cwd, call, nth, rewrites=False):
    """Runs args, killed with SIGKILL on entry to its nth call of kind call
    on the list or the side file (a rewriter: on any file); returns the
    exit status (-9 or 137 when killed)."""
    inject = ["-o", "/dev/null", "-e", f"inject={call}:signal=KILL:when={nth}"]
    done = subprocess.run(_strace_prefix(cwd, inject, rewrites) + [binary] + args, cwd=cwd, capture_output=True,
                          timeout=60)
    return done.returncode


def every_call_kills(binary, writer, torn, limit=None):
    """Kills writer at every call it makes on the list (and, torn, on a list
    an old writer left ending inside a record, so the mend is killed too);
    returns (kills, jams)."""
    scratch = Scratch()
    try:
        judge = Judge(binary, scratch.path)
        if torn:
            judge.tear()
        args, _ = writer.make_args(judge)
        plan = count_calls(binary, args, scratch.path, writer.rewrites)
        kills = 0
        for call, count in sorted(plan.items()):
            for nth in range(1, count + 1):
                if limit is not None and kills >= limit:
                    return kills, judge.jammed
                if torn:
                    judge.tear()
                args, numbers = writer.make_args(judge)
                status = kill_at(binary, args, scratch.path, call, nth, writer.rewrites)
                if status == 0:
                    judge.stored.extend(numbers)
                kills += 1
                judge.judge(f"{writer} killed at {call} #{nth}{' on a torn list' if torn else ''}")
        return kills, judge.jammed
    finally:
        scratch.close()


def every_call_kills_large_import(binary, rows=3000):
    """An import of rows rows (its batches too large for one page, so each
    is written whole through a new file put in place of the list) killed at
    each of its file-changing calls in turn, on a whole list and on a torn
    one; returns (kills, jams)."""
    writer = Writer(f"import of {rows} rows", lambda j: _import_source(j, True, rows), rewrites=True)
    kills, jams = every_call_kills(binary, writer, False)
    torn_kills, torn_jams = every_call_kills(binary, writer, True)
    return kills + torn_kills, jams + torn_jams


def random_kills(binary, writer, count, seed, records=2000, max_delay=0.02):
    """Starts writer count times on a list of records records and kills it
    after a random delay of up to max_delay seconds; returns (kills, jams)."""
    rng = random.Random(seed)
    scratch = Scratch()
    try:
        start = SYSOP + b"".join(record_bytes(f"6{i:09d}", f"Caller {i}", f"H{i}") for i in range(records))
        judge = Judge(binary, scratch.path, start)
        for i in range(count):
            if rng.random() < 0.2:
                judge.tear()
            args, numbers = writer.make_args(judge)
            process = subprocess.Popen([binary] + args, cwd=scratch.path, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, max_delay))
            try:
                process.send_signal(signal.SIGKILL)
            except ProcessLookupError:
                pass
            if process.wait() == 0:
                judge.stored.extend(numbers)
            judge.judge(f"{writer} killed at random (kill {i})")
        return count, judge.jammed
    finally:
        scratch.close()


# --- the full-screen Add -------------------------------------------------

def _wrapper(folder, binary, strace_arguments):
    """A script that starts the program under strace, for the tmux session
    to run in its place."""
    path = os.path.join(folder, "under-strace.sh")
    quoted = " ".join("'" + a.replace("'", "'\\''") + "'" for a in strace_arguments + [os.path.abspath(binary)])
    with open(path, "w") as out:
        out.write(f"#!/bin/sh\nexec {quoted}\n")
    os.chmod(path, 0o755)
    return path


def full_screen_add(binary, folder, number, strace_arguments=None, kill_after=None):
    """Runs one full-screen Add of number in a fresh tmux session on the
    list in folder; under strace_arguments when given, or SIGKILLed
    kill_after seconds after the number's Enter. Returns True when the Add
    reported the record stored (its "Another?" question showed)."""
    wrapper_folder = os.path.join(folder, "..")
    program = _wrapper(wrapper_folder, binary, strace_arguments) if strace_arguments else binary
    with DialguardSession(program, workdir=folder) as session:
        session.wait_for(lambda s: "[DIALGUARD]>" in s.text() or s.exit_status() is not None, timeout=10)
        if session.screen().exit_status() is not None:
            return False
        session.type(".a")
        session.enter()
        session.wait_for(lambda s: s.row_trimmed(7).startswith("Real name") or s.exit_status() is not None)
        if session.screen().exit_status() is not None:
            return False
        session.type("Screen Writer")
        session.enter()
        session.type("Tty")
        session.enter()
        session.wait_for(lambda s: "##########" in s.row_text(9) or s.exit_status() is not None)
        session.type(number)
        session.enter()
        if kill_after is not None:
            time.sleep(kill_after)
            try:
                session.signal(signal.SIGKILL)
            except (AssertionError, ProcessLookupError):
                pass
        screen = session.wait_for(lambda s: "Another" in s.text() or s.exit_status() is not None
                                  or "Number already exists" in s.text(), timeout=10)
        return "Another" in screen.text() and screen.exit_status() is None


def full_screen_every_call_kills(binary, torn):
    """The full-screen Add killed at each of its calls on the list; returns
    (kills, jams)."""
    scratch = Scratch()
    try:
        folder = os.path.join(scratch.path, "work")
        os.makedirs(folder)
        judge = Judge(binary, folder)
        if torn:
            judge.tear()
        log = os.path.join(scratch.path, "strace.log")
        full_screen_add(binary, folder, judge.next_number(), _strace_prefix(folder, ["-o", log]))
        counts = collections.Counter()
        with open(log, "rb") as trace:
            for line in trace:
                match = _CALL.match(line)
                if match:
                    counts[match.group(1).decode()] += 1
        judge.judge("the dry run")
        kills = 0
        for call, count in sorted(counts.items()):
            for nth in range(1, count + 1):
                if torn:
                    judge.tear()
                number = judge.next_number()
                inject = ["-o", "/dev/null", "-e", f"inject={call}:signal=KILL:when={nth}"]
                if full_screen_add(binary, folder, number, _strace_prefix(folder, inject)):
                    judge.stored.append(number)
                kills += 1
                judge.judge(f"full-screen Add killed at {call} #{nth}{' on a torn list' if torn else ''}")
        return kills, judge.jammed
    finally:
        scratch.close()


def full_screen_random_kills(binary, count, seed, max_delay=0.05):
    rng = random.Random(seed)
    scratch = Scratch()
    try:
        folder = os.path.join(scratch.path, "work")
        os.makedirs(folder)
        judge = Judge(binary, folder)
        for i in range(count):
            if rng.random() < 0.3:
                judge.tear()
            number = judge.next_number()
            if full_screen_add(binary, folder, number, kill_after=rng.uniform(0, max_delay)):
                judge.stored.append(number)
            judge.judge(f"full-screen Add killed at random (kill {i})")
        return count, judge.jammed
    finally:
        scratch.close()
