"""End-to-end tests of waits that must end: the full-screen program waiting
for a lock that another process (this test) holds on DGLIST.DAT, shown on
row 24 after half a second and ended by Ctrl-C, SIGHUP or SIGTERM; the
command line's lock wait ended by the same signals; and a DGLIST.DAT that is
no regular file (a named pipe, a device, a folder, a loop of symbolic
links) refused at once instead of read for ever or as an empty list; a
named pipe as the printer, which no reader ever opens, given up with error
24 after the printer time-out, or ended by a signal while it waits; and a
print command that never ends, given up and then stopped with everything
it started.

Run: python3 tests/e2e/test_waits.py path/to/dialguard
"""

import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession, DialogueTestCase, hold_list_lock, main_screen_shown, record_bytes  # noqa: E402

BINARY = None

RED, YELLOW = 4, 14
NOTICE = "Waiting for the list..."
NUMBER_PROMPT = "Input 10 digit phone number. Q to exit."
FIXTURE = record_bytes("5550101234", "Ann Lee", "Quill") + record_bytes("5550109876", "Bo Tran", "Kite")


def notice_shown(screen):
    return NOTICE in screen.row_text(24)


class LockHolder:
    """This process's own hold on the list: another open file to flock."""

    def __init__(self, path, mode):
        self._file = hold_list_lock(path, mode)

    def release(self):
        if self._file:
            self._file.close()
            self._file = None


class LockWaitTest(DialogueTestCase):
    def started_with_list(self):
        session = DialguardSession(BINARY)
        self.addCleanup(session.close)
        self.list_path = os.path.join(session.workdir, "DGLIST.DAT")
        with open(self.list_path, "wb") as f:
            f.write(FIXTURE)
        session.start()
        session.wait_for(main_screen_shown)
        return session

    def hold(self, mode):
        holder = LockHolder(self.list_path, mode)
        self.addCleanup(holder.release)
        return holder

    def list_bytes(self):
        with open(self.list_path, "rb") as f:
            return f.read()

    def check_number_entered(self, session, number):
        self.command(session, ".c", lambda s: s.row_trimmed(7) == "Number: ##########")
        session.type(number)
        session.wait_for(lambda s: s.row_trimmed(7) == "Number: " + number)
        session.enter()

    def add_entered(self, session):
        self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        self.type_add_entry(session, "Eve Quist", "Nighthawk", "5550104444")

    def test_check_shows_the_wait_then_carries_on_exactly_as_without_it(self):
        # The same Check without any lock, for the screen it must end on.
        reference = self.started_with_list()
        self.check_number_entered(reference, "5550109876")
        expected = reference.wait_for("Number found")
        expected_cursor = reference.cursor()

        session = self.started_with_list()
        holder = self.hold(fcntl.LOCK_EX)
        before = session.screen()
        self.check_number_entered(session, "5550109876")
        screen = session.wait_for(notice_shown)
        self.assert_band(screen, 24, NOTICE, YELLOW, RED)
        self.assertEqual(screen.row_trimmed(7), "Number: 5550109876")
        for row in set(range(1, 24)) - {7}:
            self.assertEqual(screen.grid[row - 1], before.grid[row - 1], f"row {row}")
        session.settle(0.3)
        self.assertTrue(notice_shown(session.screen()), "the notice stays while the wait goes on")

        holder.release()
        screen = session.wait_for("Number found")
        self.assertEqual(screen.grid, expected.grid, f"\n{screen}\nexpected:\n{expected}")
        self.assertEqual(session.cursor(), expected_cursor)

    def test_break_ends_the_wait_leaving_the_screen_as_before_it(self):
        session = self.started_with_list()
        self.hold(fcntl.LOCK_EX)
        self.check_number_entered(session, "5550101234")
        shown = session.wait_for(notice_shown)
        session.ctrl_c()
        self.assertEqual(session.wait_exit(), 130)
        screen = session.screen()
        self.assert_band(screen, 24, NUMBER_PROMPT, YELLOW, RED)
        for row in range(1, 24):
            self.assertEqual(screen.row_trimmed(row), shown.row_trimmed(row), f"row {row}")

    def test_hang_up_and_terminate_end_the_appends_wait_with_nothing_written(self):
        for signal_number in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=signal_number.name):
                session = self.started_with_list()
                # Readers may share it: the duplicate scan passes, the append waits.
                holder = self.hold(fcntl.LOCK_SH)
                self.add_entered(session)
                session.wait_for(notice_shown)
                session.signal(signal_number)
                self.assertEqual(session.wait_exit(), 128 + signal_number)
                holder.release()
                self.assertEqual(self.list_bytes(), FIXTURE)

    def test_terminate_before_the_notice_ends_the_wait_at_once(self):
        session = self.started_with_list()
        self.hold(fcntl.LOCK_EX)
        self.check_number_entered(session, "5550101234")
        session.signal(signal.SIGTERM)  # well within the half second
        self.assertEqual(session.wait_exit(), 143)
        self.assertNotIn(NOTICE, session.screen().text())


class CommandLineWaitTest(unittest.TestCase):
    def test_a_signal_ends_an_import_waiting_for_its_standard_input(self):
        with tempfile.TemporaryDirectory(prefix="dialguard-waits-") as folder:
            list_path = os.path.join(folder, "DGLIST.DAT")
            with open(list_path, "wb") as f:
                f.write(FIXTURE)
            importing = subprocess.Popen([BINARY, "import", "-"], cwd=folder, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            importing.stdin.write(b"number,real_name,handle\r\n5550104444,Eve Quist,Nighthawk\r\n")
            importing.stdin.flush()  # and then nothing more, the pipe left open
            time.sleep(0.5)
            self.assertIsNone(importing.poll())
            importing.send_signal(signal.SIGTERM)
            try:
                status = importing.wait(timeout=4)
            finally:
                importing.stdin.close()
            err = importing.stderr.read().decode()
            importing.stdout.close()
            importing.stderr.close()
            self.assertEqual(status, 128 + signal.SIGTERM, err)
            self.assertRegex(err, r"^dialguard: import stopped at line \d+: 0 added, 0 skipped\n$")
            with open(list_path, "rb") as f:
                self.assertEqual(f.read(), FIXTURE)


    def test_signals_end_the_wait_with_their_status_and_nothing_added(self):
        with tempfile.TemporaryDirectory(prefix="dialguard-waits-") as folder:
            list_path = os.path.join(folder, "DGLIST.DAT")
            with open(list_path, "wb") as f:
                f.write(FIXTURE)
            for args, signal_number in ((["check", "5550101234"], signal.SIGINT),
                                        (["add", "5550104444", "Eve Quist", "Nighthawk"], signal.SIGHUP),
                                        (["add", "--force", "5550104444", "Eve Quist", "Nighthawk"], signal.SIGTERM)):
                with self.subTest(args=args[:2], signal=signal_number.name):
                    holder = LockHolder(list_path, fcntl.LOCK_EX)
                    try:
                        waiting = subprocess.Popen([BINARY] + args, cwd=folder, stdout=subprocess.PIPE,
                                                   stderr=subprocess.PIPE)
                        time.sleep(0.5)
                        self.assertIsNone(waiting.poll(), "the run did not wait for the lock")
                        waiting.send_signal(signal_number)
                        out, err = waiting.communicate(timeout=4)  # the wait limit is 5 seconds
                    finally:
                        holder.release()
                    status = 130 if signal_number == signal.SIGINT else 128 + signal_number
                    self.assertEqual((waiting.returncode, out, err), (status, b"", b""))
                    with open(list_path, "rb") as f:
                        self.assertEqual(f.read(), FIXTURE)


# How each kind of name is put in place of DGLIST.DAT in folder.
LIST_KINDS = {
    "named pipe": lambda path: os.mkfifo(path),
    "device": lambda path: os.symlink("/dev/zero", path),
    "folder": lambda path: os.mkdir(path),
    "symlink loop": lambda path: os.symlink(os.path.basename(path), path),
}


class ListThatIsNoFileTest(DialogueTestCase):
    def test_full_screen_commands_meet_the_error_trap(self):
        cases = [  # kind, command, what leads to the list, the message
            ("named pipe", ".c", lambda s: self.check_number(s), "ERROR - Bad File Name"),
            ("device", ".v", lambda s: s.type("s"), "ERROR - Bad File Name"),
            ("folder", ".a", lambda s: self.type_add_entry(s, "Eve Quist", "Nighthawk", "5550104444"),
             "ERROR - Path/File Access"),
            ("symlink loop", ".c", lambda s: self.check_number(s), "ERROR - Path Not Found"),
        ]
        for kind, command, lead_to_list, message in cases:
            with self.subTest(kind=kind, command=command):
                session = DialguardSession(BINARY)
                self.addCleanup(session.close)
                LIST_KINDS[kind](os.path.join(session.workdir, "DGLIST.DAT"))
                session.start()
                session.wait_for(main_screen_shown)
                session.type(command)
                session.enter()
                session.settle(0.2)
                lead_to_list(session)
                screen = session.wait_for(message)
                self.assertEqual(screen.row_trimmed(23).strip(), message)
                self.assertIn("[R]etry or [A]bort", screen.row_text(24))
                session.type("a")
                session.wait_for(main_screen_shown)

    def check_number(self, session):
        session.wait_for(lambda s: s.row_trimmed(7) == "Number: ##########")
        session.type("5550101234")
        session.enter()

    def test_command_line_refuses_it_with_a_clear_message(self):
        cases = [
            ("named pipe", ["check", "5550101234"], "DGLIST.DAT: Not a Regular File (error 64)"),
            ("named pipe", ["export"], "DGLIST.DAT: Not a Regular File (error 64)"),
            ("device", ["dupes"], "DGLIST.DAT: Not a Regular File (error 64)"),
            ("device", ["add", "5550104444", "Eve Quist", "Nighthawk"], "DGLIST.DAT: Not a Regular File (error 64)"),
            ("folder", ["check", "5550101234"], "DGLIST.DAT: Is a directory (error 75)"),
            ("symlink loop", ["check", "5550101234"], "DGLIST.DAT: Too many levels of symbolic links (error 76)"),
        ]
        for kind, args, message in cases:
            with self.subTest(kind=kind, args=args[0]), tempfile.TemporaryDirectory() as folder:
                LIST_KINDS[kind](os.path.join(folder, "DGLIST.DAT"))
                done = subprocess.run([BINARY] + args, cwd=folder, capture_output=True, timeout=10)
                self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                 (2, b"", f"dialguard: {message}\n"))


class PrinterWaitTestCase(DialogueTestCase):
    def started_printing(self, printer_in, timeout_seconds):
        """A session whose View has begun to print, on the printer
        printer_in(its folder) names, with that time-out."""
        session = DialguardSession(BINARY)
        self.addCleanup(session.close)
        session.extra_env.update({"DIALGUARD_PRINTER": printer_in(session.workdir),
                                  "DIALGUARD_PRINTER_TIMEOUT": str(timeout_seconds)})
        with open(os.path.join(session.workdir, "DGLIST.DAT"), "wb") as f:
            f.write(FIXTURE)
        session.start()
        session.wait_for(main_screen_shown)
        self.command(session, ".v", lambda s: "[S]creen or [P]rinter" in s.row_text(24))
        session.type("p")
        session.wait_for("Ready printer")
        session.type(" ")
        return session


def named_pipe_in(folder):
    pipe = os.path.join(folder, "printer.fifo")
    os.mkfifo(pipe)
    return pipe


class NamedPipePrinterTest(PrinterWaitTestCase):
    def started_printing_to_a_pipe(self, timeout_seconds):
        return self.started_printing(named_pipe_in, timeout_seconds)

    def test_a_pipe_nobody_reads_is_a_device_timeout_after_the_printer_time_out(self):
        session = self.started_printing_to_a_pipe(1)
        started = time.monotonic()
        screen = session.wait_for("ERROR - Device Timeout", timeout=10)
        self.assertGreaterEqual(time.monotonic() - started, 0.9)
        self.assertIn("[R]etry or [A]bort", screen.row_text(24))
        session.type("a")
        session.wait_for(main_screen_shown)

    def test_signals_end_the_wait_for_a_reader_however_long_the_time_out(self):
        for signal_number in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=signal_number.name):
                session = self.started_printing_to_a_pipe(600)
                session.settle(0.5)
                before = session.screen()
                if signal_number == signal.SIGINT:
                    session.ctrl_c()
                else:
                    session.signal(signal_number)
                status = 130 if signal_number == signal.SIGINT else 128 + signal_number
                self.assertEqual(session.wait_exit(), status)
                screen = session.screen()
                for row in range(1, 25):
                    self.assertEqual(screen.row_trimmed(row), before.row_trimmed(row), f"row {row}")


def running(pid):
    """Whether pid is a live process (a zombie not yet reaped is not)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (OSError, IndexError):
        return False


class PrintCommandGivenUpTest(PrinterWaitTestCase):
    def test_a_print_command_given_up_is_stopped_with_its_child(self):
        # Takes no notice of its input's end, nor of SIGTERM (nor does the
        # child it starts, which inherits that).
        def stubborn_command_in(folder):
            return f"|trap '' TERM; sleep 600 & echo $$ $! > '{os.path.join(folder, 'pids')}'; wait"

        session = self.started_printing(stubborn_command_in, 1)
        pids = os.path.join(session.workdir, "pids")
        session.wait_for("ERROR - Device Timeout", timeout=10)
        with open(pids) as f:
            started = [int(pid) for pid in f.read().split()]
        self.assertEqual(len(started), 2)
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in started if running(pid)])
        session.type("a")
        session.wait_for(main_screen_shown)
        session.type(".q")
        session.enter()
        session.wait_for("Thank you for using")
        session.type("x")
        self.assertEqual(session.wait_exit(timeout=10), 0)
        deadline = time.monotonic() + 5
        while any(running(pid) for pid in started) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual([pid for pid in started if running(pid)], [], "the command or its child is still running")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_waits.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
