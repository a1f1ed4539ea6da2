"""End-to-end tests of dialguard's command line: a BBS event script, the
standard streams and exit statuses of the real binary, pipes, the lock wait
limit, and a termination signal in the middle of an import.

Run: python3 tests/e2e/test_cli.py path/to/dialguard
"""

import fcntl
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession, hold_list_lock, holder_note, read_records, record_bytes, run, Scratch  # noqa: E402

BINARY = None
ANN = record_bytes("5550101234", "Ann Lee", "Quill")
BO = record_bytes("5550109876", "Bo Tran", "Kite")

# How a sysop would hook dialguard into a BBS's new-caller event: the BBS
# runs it from its own folder with the caller's number as it was typed.
NEW_CALLER_EVENT = r"""#!/bin/sh
LIST="$1"; PHONE="$2"; NAME="$3"; HANDLE="$4"
if dialguard --list "$LIST" check --digits "$PHONE" > known.txt; then
  echo "welcome back: $(cut -f3 known.txt | head -n 1)"
  exit 0
elif [ $? -ne 1 ]; then
  echo "dialguard failed" >&2
  exit 2
fi
DIGITS=$(printf '%s' "$PHONE" | tr -cd 0-9)
if dialguard --list "$LIST" add "$DIGITS" "$NAME" "$HANDLE"; then
  echo "new caller recorded"
else
  echo "not recorded" >&2
  exit 2
fi
"""


class CliTestCase(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.folder = self.scratch.path

    def dialguard(self, *args, stdin=None, cwd=None):
        return run(BINARY, args, cwd or self.folder, stdin=stdin)


class BbsEventScript(CliTestCase):
    def event(self, *args):
        script = self.scratch.file("bbs/events/new_caller.sh", NEW_CALLER_EVENT.encode())
        os.chmod(script, 0o755)
        env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(BINARY)) + os.pathsep + os.environ["PATH"])
        done = subprocess.run([script] + list(args), cwd=os.path.dirname(script), env=env,
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout, done.stderr

    def test_known_caller_is_greeted_and_new_caller_is_recorded_once(self):
        list_path = self.scratch.file("sysop/DGLIST.DAT", ANN)
        self.assertEqual(self.event(list_path, "(555) 010-1234", "Ann Lee", "Quill"),
                         (0, "welcome back: Quill\n", ""))
        self.assertEqual(self.event(list_path, "555-010-9876", "Bo Tran", "Kite"), (0, "new caller recorded\n", ""))
        self.assertEqual(self.event(list_path, "555.010.9876", "Bo Tran", "Kite"), (0, "welcome back: Kite\n", ""))
        self.assertEqual(self.scratch.bytes_of("sysop/DGLIST.DAT"), ANN + BO)

    def test_missing_list_stops_the_event_with_the_reason(self):
        status, out, err = self.event(os.path.join(self.folder, "nowhere.dat"), "5550101234", "Ann", "Q")
        self.assertEqual(status, 2)
        self.assertEqual(out, "")
        self.assertEqual(err, f"dialguard: {self.folder}/nowhere.dat: No such file or directory (error 53)\n"
                              "dialguard failed\n")


class StreamsAndStatuses(CliTestCase):
    def test_default_list_is_found_in_the_current_folder_in_any_letter_case(self):
        self.scratch.file("dglist.dat", ANN + BO)
        self.assertEqual(self.dialguard("check", "5550109876"), (0, b"5550109876\tBo Tran\tKite\n", ""))
        self.assertEqual(self.dialguard("check", "-q", "5550000000"), (1, b"", ""))
        self.assertEqual(self.dialguard("dupes"), (0, b"", ""))

    def test_errors_go_to_standard_error_only(self):
        self.assertEqual(self.dialguard("check", "5550101234"),
                         (2, b"", "dialguard: DGLIST.DAT: No such file or directory (error 53)\n"))
        status, out, err = self.dialguard("frobnicate")
        self.assertEqual((status, out), (2, b""))
        self.assertEqual(err, "dialguard: unknown command 'frobnicate'\nTry 'dialguard --help'.\n")
        status, out, err = self.dialguard("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertIn(b"dialguard [--list PATH] check [--digits] [--drop-file PATH] [-q] [--format tsv|csv|json] NUMBER", out)

    def test_a_list_the_user_may_not_read_names_the_path_and_the_systems_reason(self):
        path = self.scratch.file("DGLIST.DAT", ANN)
        os.chmod(path, 0)
        command = [BINARY, "--list", path, "check", "5550101234"]
        if os.geteuid() == 0:
            # Root reads any file: the run drops to nobody, who may enter the folder.
            if not shutil.which("setpriv"):
                self.skipTest("running as root without setpriv to drop to another user")
            os.chmod(self.folder, 0o755)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        done = subprocess.run(command, capture_output=True, text=True, timeout=60)
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (2, "", f"dialguard: {path}: Permission denied (error 75)\n"))

    def test_unreadable_list_names_the_systems_reason_and_the_number(self):
        os.mkdir(self.scratch.file("DGLIST.DAT"))  # a folder is refused at the open (EISDIR)
        self.assertEqual(self.dialguard("export"),
                         (2, b"", "dialguard: DGLIST.DAT: Is a directory (error 75)\n"))

    def test_export_piped_into_import_copies_the_list_byte_for_byte(self):
        texts = ["Ann Lee", "Lee, Ann", " leading", '"Ace" Lee', 'say "hi"', "", "x" * 254, "a,\"b\",c"]
        original = b"".join(record_bytes(f"55501{i:05d}", t, t[::-1]) for i, t in enumerate(texts))
        self.scratch.file("DGLIST.DAT", b"")
        for i, text in enumerate(texts):
            self.assertEqual(self.dialguard("add", f"55501{i:05d}", text, text[::-1])[0], 0)
        original = self.scratch.bytes_of("DGLIST.DAT")
        status, exported, _ = self.dialguard("export")
        self.assertEqual(status, 0)
        copy = self.scratch.file("copy/DGLIST.DAT", b"")
        status, out, err = self.dialguard("--list", copy, "import", "-", stdin=exported)
        self.assertEqual((status, out, err), (0, b"", f"dialguard: import: {len(texts)} added, 0 skipped\n"))
        self.assertEqual(self.scratch.bytes_of("copy/DGLIST.DAT"), original)

    def test_export_into_a_closed_pipe_ends_quietly(self):
        self.scratch.file("DGLIST.DAT", (ANN + BO) * 20000)
        done = subprocess.run(f"'{os.path.abspath(BINARY)}' export | head -n 1", shell=True, cwd=self.folder,
                              capture_output=True, timeout=60)
        self.assertEqual(done.stdout, b"number,real_name,handle\r\n")
        self.assertEqual(done.stderr, b"")


class InATerminal(CliTestCase):
    def test_with_arguments_it_writes_plain_lines_and_never_takes_the_screen(self):
        self.scratch.file("work/DGLIST.DAT", ANN)
        wrapper = self.scratch.file("check.sh", f"#!/bin/sh\nexec '{BINARY}' check 5550101234\n".encode())
        os.chmod(wrapper, 0o755)
        with DialguardSession(wrapper, workdir=self.scratch.file("work")) as session:
            screen = session.wait_for("[exit 0]")
        self.assertEqual(screen.row_trimmed(1), "5550101234      Ann Lee Quill")
        self.assertEqual(screen.row_trimmed(2), "[exit 0]")
        self.assertEqual(screen.row_trimmed(3), "")


class OutsideTextOnATerminal(CliTestCase):
    def stderr_on_a_terminal(self, *args):
        import pty
        master, slave = pty.openpty()
        done = subprocess.run([BINARY] + list(args), cwd=self.folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=slave,
                              timeout=30, env=dict(os.environ, LC_ALL="C.UTF-8"))
        os.close(slave)
        shown = b""
        try:
            while chunk := os.read(master, 4096):
                shown += chunk
        except OSError:
            pass  # the terminal's other end has gone
        os.close(master)
        return done.returncode, shown

    def test_no_argument_echoed_in_a_message_drives_the_terminal(self):
        self.scratch.file("DGLIST.DAT", ANN)
        for args in (["-\x1b]0;owned\x07"], ["add", "--bogus\x1b[2J", "1", "2", "3"],
                     ["unban", "9\x1b[31m^"], ["check", "--list", "no\x1b[Hwhere", "5550101234"],
                     ["import", "--columns", "nu\x9bmber=x", "-"]):
            with self.subTest(args=args):
                status, shown = self.stderr_on_a_terminal(*args)
                self.assertEqual(status, 2, shown)
                self.assertNotIn(b"\x1b", shown)
                self.assertNotIn(b"\x9b", shown)
                self.assertNotIn(b"\x07", shown)
                self.assertTrue(shown.startswith(b"dialguard: "), shown)
        # The arrow the screen shows for ESC, where the argument had one.
        self.assertIn("\u2190".encode(), self.stderr_on_a_terminal("-\x1b]0;owned\x07")[1])


class LockWaits(CliTestCase):
    def hold_lock(self, mode=fcntl.LOCK_EX):
        handle = hold_list_lock(self.scratch.file("DGLIST.DAT"), mode)
        self.addCleanup(handle.close)
        return handle

    def test_list_locked_past_five_seconds_fails_without_writing(self):
        self.scratch.file("DGLIST.DAT", ANN)
        self.hold_lock()
        message = ("dialguard: DGLIST.DAT: Device Timeout (error 24): another process kept the list locked for "
                   f"5 seconds {holder_note()}\n")
        started = time.monotonic()
        self.assertEqual(self.dialguard("check", "5550101234"), (2, b"", message))
        self.assertGreaterEqual(time.monotonic() - started, 4.5)
        self.assertEqual(self.dialguard("add", "5550109876", "Bo Tran", "Kite"), (2, b"", message))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN)

    def test_lock_let_go_within_the_limit_is_waited_for(self):
        self.scratch.file("DGLIST.DAT", ANN)
        holder = self.hold_lock()
        adding = subprocess.Popen([BINARY, "add", "5550109876", "Bo Tran", "Kite"], cwd=self.folder,
                                  stderr=subprocess.PIPE)
        time.sleep(1.0)
        self.assertIsNone(adding.poll(), "add went ahead under another process's lock")
        fcntl.flock(holder, fcntl.LOCK_UN)
        self.assertEqual(adding.wait(timeout=30), 0)
        adding.stderr.close()
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN + BO)

    def test_readers_share_the_list(self):
        self.scratch.file("DGLIST.DAT", ANN)
        self.hold_lock(fcntl.LOCK_SH)
        self.assertEqual(self.dialguard("check", "-q", "5550101234"), (0, b"", ""))

    def test_a_lock_on_the_list_itself_holds_nobody_up(self):
        # Anyone who may read the list may flock it; its lock is DGLIST.LCK's.
        self.scratch.file("DGLIST.DAT", ANN)
        with open(self.scratch.file("DGLIST.DAT"), "rb") as reader:
            fcntl.flock(reader, fcntl.LOCK_EX)
            started = time.monotonic()
            self.assertEqual(self.dialguard("add", "5550109876", "Bo Tran", "Kite"), (0, b"", ""))
            self.assertEqual(self.dialguard("check", "-q", "5550109876"), (0, b"", ""))
            self.assertLess(time.monotonic() - started, 4)


class TerminationSignal(CliTestCase):
    def test_sigterm_while_the_rows_still_come_stops_the_import_before_it_adds(self):
        # Every row is checked before the first is added: a stop meanwhile adds nothing.
        self.scratch.file("DGLIST.DAT", ANN)
        rows = b"".join(f"55{i:08d},Caller {i},Handle {i}\r\n".encode() for i in range(1000))
        importing = subprocess.Popen([BINARY, "import", "--force", "--no-header", "-"], cwd=self.folder,
                                     stdin=subprocess.PIPE, stderr=subprocess.PIPE)
        importing.stdin.write(rows)
        importing.stdin.flush()
        time.sleep(0.3)
        importing.send_signal(signal.SIGTERM)
        time.sleep(0.2)
        try:
            importing.stdin.write(rows)
            importing.stdin.close()
        except BrokenPipeError:
            pass  # the stop ended the wait for more rows at once, as it should
        status = importing.wait(timeout=60)
        err = importing.stderr.read().decode()
        importing.stderr.close()
        self.assertEqual(status, 128 + signal.SIGTERM, err)
        self.assertRegex(err, r"^dialguard: import stopped at line \d+: 0 added, 0 skipped\n$")
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN)

    def test_sigterm_during_an_import_stops_between_batches(self):
        self.scratch.file("DGLIST.DAT", ANN)
        rows = b"".join(f"55{i:08d},Caller {i},Handle {i}\r\n".encode() for i in range(400000))
        importing = subprocess.Popen([BINARY, "import", "--force", "--no-header", "-"], cwd=self.folder,
                                     stdin=subprocess.PIPE, stderr=subprocess.PIPE)
        importing.stdin.write(rows)
        importing.stdin.close()
        # Once the first batch is on the list, the rows are all checked: the
        # signal then comes while batches are being appended.
        list_path = self.scratch.file("DGLIST.DAT")
        deadline = time.monotonic() + 30
        while os.path.getsize(list_path) == len(ANN) and importing.poll() is None and time.monotonic() < deadline:
            time.sleep(0.001)
        importing.send_signal(signal.SIGTERM)
        status = importing.wait(timeout=60)
        err = importing.stderr.read().decode()
        importing.stderr.close()
        records = read_records(self.scratch.bytes_of("DGLIST.DAT"))
        if status == 0:
            self.skipTest("the import was done before the signal came")
        self.assertEqual(status, 128 + signal.SIGTERM, err)
        added = len(records) - 1
        self.assertRegex(err, rf"^dialguard: import stopped at line {added + 1}: {added} added, 0 skipped\n$")
        for i, record in enumerate(records[1:]):
            self.assertEqual(record, (f"55{i:08d}".encode(), f"Caller {i}".encode(), f"Handle {i}".encode()))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_cli.py path/to/dialguard")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
