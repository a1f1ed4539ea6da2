"""End-to-end tests of what only the door has: keys split across reads by a
BBS-style wrapper on a socket, the caller hanging up, the caller's time
left and the idle limit, the drop file's screen length, node and name, and
the two character sets. The door's screens as such are the console's:
test_door_screens.py runs every console script as a door.

Run: python3 tests/e2e/test_door.py path/to/dialguard
"""

import errno
import os
import pty
import re
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import COMMAND_BAR, DialogueTestCase, DoorSession, main_screen_shown, PROMPT, pyte, record_bytes  # noqa: E402

BINARY = None
GOODBYE = "Thank you for using DIALGUARD v.01"
HANGUP_STATUS = 128 + 1


def door_sys(node="3", user="Jane Caller", minutes="60", rows="25"):
    """A 52-line DOOR.SYS with CR LF line ends; only the lines the door
    reads carry meaning (4 node, 10 name, 19 minutes left, 21 rows)."""
    lines = [""] * 52
    lines[0:4] = ["COM0:", "38400", "8", node]
    lines[9], lines[18], lines[20] = user, minutes, rows
    lines[11], lines[13] = "555-010-1234", "SECRET"
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def xtrn_dat(user="Max Modem", node="2", seconds="3600", rows="25"):
    lines = [""] * 20
    lines[0], lines[7], lines[8], lines[10] = user, node, seconds, rows
    return ("\n".join(lines) + "\n").encode("ascii")


class DoorTestCase(DialogueTestCase):
    def session(self, list_bytes=None, files=None, **options):
        session = DoorSession(BINARY, **options)
        self.addCleanup(session.close)
        if list_bytes is not None:
            with open(os.path.join(session.workdir, "DGLIST.DAT"), "wb") as f:
                f.write(list_bytes)
        for name, data in (files or {}).items():
            with open(os.path.join(session.workdir, name), "wb") as f:
                f.write(data)
        session.start()
        return session

    def started(self, *args, **options):
        session = self.session(*args, **options)
        session.wait_for(main_screen_shown)
        return session

    def entry(self, session, typed):
        return session.wait_for(lambda s: s.row_trimmed(7) == (PROMPT + typed).rstrip())

    def refusal_read(self, session, words, status):
        """The caller reads a refusal holding words on row 1, which stays
        until a key; returns the screen as it was then."""
        screen = session.wait_for(lambda s: words in s.row_text(1))
        time.sleep(0.5)
        self.assertIsNone(session.exit_status(), "the refusal stays on the screen")
        session.type(" ")
        self.assertEqual(session.wait_exit(), status)
        self.assertEqual(session.standard_error(), b"")
        return screen


class SplitKeysTest(DoorTestCase):
    def test_keys_split_across_reads_by_a_bbs_wrapper_act_as_at_the_console(self):
        session = self.started(relay=True)
        session.type("abcd")
        self.entry(session, "abcd")
        session.send(b"\x08")  # Backspace as 0x08
        self.entry(session, "abc")
        session.keys("Left")  # ESC [ D, one byte per read
        self.entry(session, "ab")
        for key in ("F1", "F5", "Up", "Home", "DC", "PPage"):  # ESC O P, ESC [ 1 5 ~ ...: dropped
            session.keys(key)
        session.type("x")
        self.entry(session, "abx")
        session.escape()  # alone: erases the entry
        self.entry(session, "")
        session.type("?")
        session.send(b"\r\n")  # CR LF: one Enter
        session.wait_for("Help Information")
        session.send(b"\r\x00")  # CR NUL: one Enter, the any-key of Help
        screen = session.wait_for(main_screen_shown)
        self.assertEqual(screen.row_trimmed(7), PROMPT.rstrip(), "the NUL was no second key")
        session.type(".q")
        session.enter()
        session.wait_for(GOODBYE)
        session.type("x")
        self.assertEqual(session.wait_exit(), 0)


class HangUpTest(DoorTestCase):
    def test_a_hang_up_ends_the_door_at_once_with_the_list_as_it_was(self):
        fixture = record_bytes("5550101234", "Ann Lee", "Quill")
        cases = (("the terminal's line drops (EIO)", {}), ("the socket ends (end of input)", {"relay": True}))
        for why, options in cases:
            with self.subTest(why):
                session = self.started(fixture, **options)
                self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
                session.type("Half Typed")
                session.wait_for("Half Typed")
                started = time.monotonic()
                session.hang_up()
                self.assertEqual(session.wait_exit(), HANGUP_STATUS)
                self.assertLess(time.monotonic() - started, 2.0)
                with open(os.path.join(session.workdir, "DGLIST.DAT"), "rb") as f:
                    self.assertEqual(f.read(), fixture)


class TimeTest(DoorTestCase):
    def test_the_callers_time_left_leaves_through_the_goodbye_screen(self):
        session = self.session(files={"xtrn.dat": xtrn_dat(seconds="2")}, arguments=["xtrn.dat"])
        session.wait_for(main_screen_shown)
        started = time.monotonic()
        session.type(".a")  # in the middle of a command
        session.enter()
        screen = session.wait_for(GOODBYE, timeout=8)
        self.assertGreater(time.monotonic() - started, 1.0)
        self.assertEqual(screen.row_trimmed(24).strip(), "Press any key to continue")
        # Nobody presses a key: the door ends by itself after a pause.
        self.assertEqual(session.wait_exit(timeout=10), 0)

    def test_minutes_at_or_below_zero_leave_no_time(self):
        for minutes in ("0", "-5"):
            with self.subTest(minutes=minutes):
                session = self.session(files={"DOOR32.SYS": door32_sys("0", "0", minutes=minutes)},
                                       arguments=["DOOR32.SYS"])
                session.wait_for(GOODBYE, timeout=8)
                self.assertEqual(session.wait_exit(timeout=10), 0)

    def test_no_key_for_the_idle_limit_leaves_through_the_goodbye_screen(self):
        session = self.started(env={"DIALGUARD_IDLE_MINUTES": "0.04"})  # 2.4 s
        time.sleep(1.5)
        session.type("a")  # a key starts the limit again
        self.entry(session, "a")
        typed = time.monotonic()
        session.wait_for(GOODBYE, timeout=8)
        self.assertGreater(time.monotonic() - typed, 2.0)
        session.type("x")
        self.assertEqual(session.wait_exit(), 0)

    def test_an_idle_limit_that_is_no_number_is_refused_before_anything_is_sent(self):
        session = self.session(env={"DIALGUARD_IDLE_MINUTES": "ten"})
        screen = self.refusal_read(session, "DIALGUARD_IDLE_MINUTES", 2)
        self.assertNotIn(COMMAND_BAR, screen.text())


class DropFileTest(DoorTestCase):
    def test_the_screen_length_counts_when_the_pty_has_no_size(self):
        cases = (
            ("DOOR.SYS says 20 rows: refused", door_sys(rows="20"), 1),
            ("DOOR.SYS says 24 rows: row 25 stays unused", door_sys(rows="24"), None),
        )
        for why, drop, status in cases:
            with self.subTest(why):
                session = self.session(files={"DOOR.SYS": drop}, arguments=["door.sys"], pty_size=(0, 0))
                if status is not None:
                    self.refusal_read(session, "This needs 80 x 24; yours is 80 x 20", status)
                else:
                    screen = session.wait_for(main_screen_shown)
                    self.assertEqual(screen.row_trimmed(25), "")
        # No drop file and no size: 80 x 25.
        session = self.started(pty_size=(0, 0))
        self.assertIn(COMMAND_BAR, session.screen().row_text(24))

    def test_the_change_log_names_the_drop_files_node_and_caller(self):
        for name, drop, node, user in (("DOOR.SYS", door_sys(node="7", user="Jane Caller"), "7", "Jane Caller"),
                                       ("XTRN.DAT", xtrn_dat(node="2", user="Max Modem"), "2", "Max Modem")):
            with self.subTest(name):
                line = self.logged_add(name, drop).decode("utf-8")
                self.assertIn(node, line.split("\t") + line.split())
                self.assertIn(user, line)
                self.assertNotIn("SECRET", line)

    @unittest.skipUnless(os.geteuid() == 0, "needs root as the BBS and nobody as the squatter")
    def test_a_lock_file_another_user_planted_stops_no_callers_add(self):
        session = DoorSession(BINARY, arguments=["door.sys"])
        self.addCleanup(session.close)
        os.chmod(os.path.dirname(session.workdir), 0o755)
        os.chmod(session.workdir, 0o1777)  # a folder others may make names in
        with open(os.path.join(session.workdir, "DOOR.SYS"), "wb") as f:
            f.write(door_sys())
        with open(os.path.join(session.workdir, "DGLIST.DAT"), "wb") as f:
            f.write(record_bytes("5550109876", "Bo Tran", "Kite"))
        subprocess.run(["/bin/sh", "-c", "printf '' > DGLIST.LCK; chmod 666 DGLIST.LCK"], cwd=session.workdir,
                       user=65534, group=65534, check=True)
        session.start()
        session.wait_for(main_screen_shown)
        self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        self.type_add_entry(session, "Eve Quist", "Nighthawk", "5550101234")
        session.wait_for("Another")
        with open(os.path.join(session.workdir, "DGLIST.DAT"), "rb") as f:
            self.assertEqual(f.read(), record_bytes("5550109876", "Bo Tran", "Kite") +
                             record_bytes("5550101234", "Eve Quist", "Nighthawk"))
        lock = os.lstat(os.path.join(session.workdir, "DGLIST.LCK"))
        self.assertEqual((lock.st_uid, lock.st_mode & 0o7777), (0, 0o600))

    def logged_add(self, drop_name, drop):
        """Runs the door on the drop file (its path given in lower case),
        adds Eve Quist, and gives back the change log's bytes."""
        session = DoorSession(BINARY, arguments=[drop_name.lower()])
        self.addCleanup(session.close)
        log = os.path.join(session.workdir, "changes.log")
        session.extra_env = {"DIALGUARD_LOG": log}
        with open(os.path.join(session.workdir, drop_name), "wb") as f:
            f.write(drop)
        with open(os.path.join(session.workdir, "DGLIST.DAT"), "wb") as f:
            f.write(record_bytes("5550109876", "Bo Tran", "Kite"))
        session.start()
        session.wait_for(main_screen_shown)
        self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        self.type_add_entry(session, "Eve Quist", "Nighthawk", "5550101234")
        session.wait_for("Another")
        with open(log, "rb") as f:
            return f.read()

    def test_a_callers_code_page_437_name_is_logged_as_utf8_and_no_control_passes(self):
        # 0x9B is the cent sign in code page 437, and a terminal's CSI as a raw byte.
        drop = door_sys(user="Jo#n\x1b[2J").replace(b"Jo#n", b"Jo\x9bn")
        line = self.logged_add("DOOR.SYS", drop)
        self.assertEqual(line.split(b"\t")[2], "Jo\u00a2n\\x1b[2J".encode("utf-8"))
        line.decode("utf-8")  # the whole line is UTF-8
        self.assertFalse(any(b < 0x20 and b not in (0x09, 0x0A) for b in line), line)

    def test_a_drop_file_of_another_name_or_missing_is_a_command_line_error(self):
        for arguments, message in ((["callinfo.bbs"], "DOOR.SYS, XTRN.DAT or DOOR32.SYS"), (["door.sys"], "door.sys")):
            with self.subTest(arguments=arguments):
                session = self.session(arguments=arguments)
                self.refusal_read(session, message, 2)


    def test_a_door32_sys_the_door_cannot_speak_through_is_refused_in_words(self):
        cases = (
            ("a serial port", door32_sys("1", "3"), "comm type 1 is a serial port"),
            ("an ASCII caller", door32_sys("0", "0", emulation="0"), "the caller's terminal is not ANSI"),
        )
        for comment, drop, words in cases:
            with self.subTest(comment):
                session = self.session(files={"DOOR32.SYS": drop}, arguments=["DOOR32.SYS"])
                self.refusal_read(session, words, 2)


def sgr_sequences(data):
    """The parameters of every ESC[...m in data."""
    return [m.group(1).decode("ascii") for m in re.finditer(rb"\x1b\[([0-9;]*)m", data)]


def door_to_slow_bbs(arguments, cwd, keys_when_shown):
    """Runs the door on a pseudo-terminal the way WWIV's STDIO pump does: it
    reads the door's output one byte per turn and stops reading the moment
    the door has ended. A pyte terminal takes what arrives and answers
    ESC[6n; each (text, key) of keys_when_shown is typed once the text shows.
    Returns (status, every byte the caller received)."""
    master, slave = pty.openpty()
    door = subprocess.Popen(arguments, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, cwd=cwd,
                            start_new_session=True)
    os.close(slave)
    received = bytearray()
    emulator = pyte.Screen(80, 25)
    emulator.write_process_input = lambda answer: os.write(master, answer.encode("ascii"))
    stream = pyte.ByteStream(emulator)
    keys = list(keys_when_shown)
    try:
        while True:
            ready, _, _ = select.select([master], [], [], 0.05)
            if door.poll() is not None:
                break
            if not ready:
                if keys and keys[0][0] in "\n".join(emulator.display):
                    os.write(master, keys.pop(0)[1])
                continue
            try:
                byte = os.read(master, 1)
            except OSError as error:  # EIO: the door's side is closed, as at its exit
                if error.errno != errno.EIO:
                    raise
                break
            received += byte
            stream.feed(byte)
    finally:
        os.close(master)
        door.wait()
    return door.returncode, bytes(received)


class LineDisciplineTest(DoorTestCase):
    def test_telnet_negotiation_passed_through_is_never_a_key(self):
        session = self.started()
        session.send(b"\xff\xfb\x03\xff\xfd\x01ab\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0c\xff\xff")
        self.entry(session, "abc")
        self.assertIsNone(session.exit_status(), "the 0x03 of IAC WILL SGA was no break")

    def test_esc_and_the_next_key_typed_at_once_are_both_kept(self):
        session = self.started()
        session.type("ab")
        self.entry(session, "ab")
        session.send(b"\x1bx")  # Esc erases the entry, x is typed after it
        self.entry(session, "x")

    def test_a_break_while_bytes_keep_coming_ends_as_a_break_and_sends_nothing_of_the_consoles(self):
        session = self.started()
        mark = session.output_mark()
        session.send(b"\x03" + b"\x1c" * 64 + b"\r")  # the break ends the run at the next text
        deadline = time.monotonic() + 5
        while session.exit_status() is None and time.monotonic() < deadline:
            try:
                session.send(b"\x1c")
            except OSError:
                break
        self.assertEqual(session.wait_exit(), 130, "no SIGQUIT from 0x1C")
        # What follows the door's last byte (its request for the cursor's
        # place) is the BBS's line in the BBS's own modes.
        after = session.output_since(mark)
        last = after.find(b"\x1b[6n")
        after = after if last < 0 else after[:last + 4]
        for console_only in (b"\x1b[?1049l", b"\x1b[?25h", b"\x1b>", b"\x1b[?1l", b"^\\", b"\x1c"):
            self.assertNotIn(console_only, after)
        self.assertEqual(session.standard_error(), b"")

    def test_a_flood_of_keys_is_worked_off_at_once_when_it_ends(self):
        session = self.started()
        session.send(b"x" * (4 << 20))  # far beyond what a keyboard keeps
        session.wait_for(lambda s: s.row_text(7).count("x") > 10)
        session.escape()
        self.entry(session, "")
        session.type(".q")
        session.enter()
        session.wait_for(GOODBYE, timeout=15)
        session.type("x")
        self.assertEqual(session.wait_exit(), 0)

    def test_every_colour_change_names_foreground_and_background(self):
        session = self.started()
        self.command(session, ".h", "Help Information")
        sequences = sgr_sequences(bytes(session.received))
        self.assertTrue(sequences)
        for codes in sequences:
            numbers = [int(code) for code in codes.split(";")]
            self.assertTrue(any(30 <= n <= 37 for n in numbers) and any(40 <= n <= 47 for n in numbers),
                            f"ESC[{codes}m leaves a colour to the caller's terminal")

    def test_the_door_leaves_only_after_a_bbs_that_reads_slowly_has_every_byte(self):
        status, received = door_to_slow_bbs([BINARY, "door"], self.enterContext(tempfile.TemporaryDirectory()),
                                            [(COMMAND_BAR, b".q\r"), (GOODBYE, b"x")])
        self.assertEqual(status, 0)
        self.assertTrue(received.endswith(b"\x1b[0m\x1b[25H\x1b[K\x1b[6n"), received[-40:])

    def test_a_terminal_that_never_answers_holds_the_end_only_briefly(self):
        session = self.started(answer_position_requests=False)
        self.command(session, ".q", GOODBYE)
        session.type("x")
        self.assertEqual(session.wait_exit(timeout=5), 0)
        self.assertEqual(session.position_requests, 1)

    def test_the_idle_limit_counts_the_callers_keys_only(self):
        session = self.started(env={"DIALGUARD_IDLE_MINUTES": "0.04"})  # 2.4 s
        started = time.monotonic()
        while time.monotonic() - started < 4 and GOODBYE not in session.screen().text():
            session.send(b"\x1b[25;80R\xff\xf1")  # a terminal's report, a telnet NOP
            time.sleep(0.3)
        session.wait_for(GOODBYE, timeout=1)
        self.assertLess(time.monotonic() - started, 4)


def door32_sys(comm_type, handle, minutes="60", node="2", emulation="1"):
    lines = [comm_type, handle, "38400", "Test BBS 1.0", "7", "Jane Caller", "Nighthawk", "10", minutes, emulation,
             node]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


class TelnetSocketTest(DoorTestCase):
    def test_on_a_telnet_socket_of_its_own_the_door_negotiates_strips_and_doubles(self):
        folder = self.enterContext(tempfile.TemporaryDirectory())
        ours, doors = socket.socketpair()
        self.addCleanup(ours.close)
        with open(os.path.join(folder, "DOOR32.SYS"), "wb") as f:
            f.write(door32_sys("2", str(doors.fileno())))
        with open(os.path.join(folder, "DGLIST.DAT"), "wb") as f:
            f.write(b"5550101234\r\nAnn Lee\r\nQu\xffll\r\n")  # 0xFF: a glyph, and telnet's IAC
        door = subprocess.Popen([BINARY, "door", "DOOR32.SYS"], cwd=folder, pass_fds=[doors.fileno()],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        doors.close()
        self.addCleanup(door.kill)
        received = bytearray()

        def read_until(wanted, timeout=5):
            deadline = time.monotonic() + timeout
            while wanted not in received:
                ready, _, _ = select.select([ours], [], [], max(0.0, deadline - time.monotonic()))
                if not ready:
                    self.fail(f"no {wanted!r} in {bytes(received[-200:])!r}")
                chunk = ours.recv(65536)
                if not chunk:
                    self.fail(f"the door closed the line before {wanted!r}")
                received.extend(chunk)

        read_until(b"[DIALGUARD]>")
        self.assertTrue(received.startswith(b"\xff\xfb\x01\xff\xfb\x03"), "WILL ECHO, WILL SGA first")
        ours.sendall(b"\xff\xfd\x18\xff\xfb\x03")  # DO TTYPE, WILL SGA
        read_until(b"\xff\xfc\x18")  # WONT TTYPE
        self.assertIn(b"\xff\xfd\x03", received)  # DO SGA
        ours.sendall(b".c\r")
        read_until(b"##########")
        ours.sendall(b"5550101234\r\x00")
        read_until(b"Qu\xff\xffll")
        ours.sendall(b"q")  # quits the search
        time.sleep(0.5)
        ours.sendall(b".q\r")
        read_until(GOODBYE.encode("ascii"))
        ours.sendall(b"x")
        self.assertEqual(door.wait(timeout=5), 0)
        self.assertEqual(door.stderr.read(), b"")


class RefusalTest(DoorTestCase):
    def test_a_narrow_screen_gets_one_line_it_can_read_and_nothing_wrapped(self):
        log_folder = self.enterContext(tempfile.TemporaryDirectory())
        log = os.path.join(log_folder, "changes.log")
        session = self.session(rows=25, columns=40, pty_size=(25, 40), env={"DIALGUARD_LOG": log},
                               files={"DOOR.SYS": door_sys(node="4")}, arguments=["DOOR.SYS"])
        screen = self.refusal_read(session, "This needs 80 x 24; yours is 40 x 25", 1)
        self.assertEqual([screen.row_trimmed(row) for row in range(2, 26)], [""] * 24)
        with open(log, encoding="utf-8") as f:
            line = f.read()
        self.assertIn("\t4\tJane Caller\tdoor\t", line)
        self.assertIn("the terminal is 40 x 25; it needs at least 80 columns and 24 rows", line)

    def test_a_hostile_drop_file_path_is_shown_as_glyphs_and_logged_escaped(self):
        log_folder = self.enterContext(tempfile.TemporaryDirectory())
        log = os.path.join(log_folder, "changes.log")
        session = self.session(env={"DIALGUARD_LOG": log}, arguments=["\x1b]0;OWNED\x07\r/DOOR.SYS"])
        screen = session.wait_for("OWNED")
        self.assertIn("\u2190]0;OWNED", screen.flat_text().replace("?", "\u2190"))
        for raw in (b"\x07", b"\x1b]", b"\r/"):
            self.assertNotIn(raw, bytes(session.received))
        session.type(" ")
        self.assertEqual(session.wait_exit(), 2)
        with open(log, encoding="utf-8") as f:
            self.assertIn("\\x1b]0;OWNED\\x07\\r/DOOR.SYS", f.read())

    def test_a_refusal_nobody_answers_ends_after_ten_seconds(self):
        session = self.session(pty_size=(25, 40), columns=40)
        session.wait_for("This needs 80 x 24")
        started = time.monotonic()
        self.assertEqual(session.wait_exit(timeout=15), 1)
        self.assertGreater(time.monotonic() - started, 9.0)

    def test_a_hang_up_during_a_refusal_ends_it_at_once(self):
        session = self.session(pty_size=(25, 40), columns=40)
        session.wait_for("This needs 80 x 24")
        started = time.monotonic()
        session.hang_up()
        session.wait_exit()
        self.assertLess(time.monotonic() - started, 2.0)


class CharsetTest(DoorTestCase):
    def test_code_page_437_bytes_or_utf8_show_the_same_glyphs(self):
        fixture = b"5550101234\r\nAnn \xb3 Lee\r\nQu\x01ll\r\n"
        for charset, handle in (("cp437", "Qu?ll"), ("utf8", "Qu\u263all")):
            with self.subTest(charset=charset):
                session = self.started(fixture, charset=charset)
                self.command(session, ".c", lambda s: "##########" in s.row_text(7))
                session.type("5550101234")
                session.enter()
                screen = session.wait_for("Number found")
                self.assertEqual(screen.row_trimmed(11), "Real Name: Ann \u2502 Lee")
                self.assertEqual(screen.row_trimmed(12), "Handle   : " + handle)
                if charset == "cp437":
                    self.assertIn(b"Ann \xb3 Lee", bytes(session.received))
                else:
                    self.assertIn("Ann \u2502 Lee".encode("utf-8"), bytes(session.received))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_door.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
