"""End-to-end tests of what only the door has: keys split across reads by a
BBS-style wrapper on a socket, the caller hanging up, the caller's time
left and the idle limit, the drop file's screen length, node and name, and
the two character sets. The door's screens as such are the console's:
test_door_screens.py runs every console script as a door.

Run: python3 tests/e2e/test_door.py path/to/dialguard
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import COMMAND_BAR, DialogueTestCase, DoorSession, main_screen_shown, PROMPT, record_bytes  # noqa: E402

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
        self.assertEqual(session.wait_exit(), 2)
        screen = session.screen()
        self.assertIn("DIALGUARD_IDLE_MINUTES", screen.flat_text())
        self.assertNotIn(COMMAND_BAR, screen.text())


class DropFileTest(DoorTestCase):
    def test_the_screen_length_counts_when_the_pty_has_no_size(self):
        cases = (
            ("DOOR.SYS says 20 rows: the console's message", door_sys(rows="20"), 1),
            ("DOOR.SYS says 24 rows: row 25 stays unused", door_sys(rows="24"), None),
        )
        for why, drop, status in cases:
            with self.subTest(why):
                session = self.session(files={"DOOR.SYS": drop}, arguments=["door.sys"], pty_size=(0, 0))
                if status is not None:
                    self.assertEqual(session.wait_exit(), status)
                    self.assertIn("it needs at least 80 columns and 24 rows", session.screen().flat_text())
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
                session = DoorSession(BINARY, arguments=[name.lower()])
                self.addCleanup(session.close)
                log = os.path.join(session.workdir, "changes.log")
                session.extra_env = {"DIALGUARD_LOG": log}
                with open(os.path.join(session.workdir, name), "wb") as f:
                    f.write(drop)
                with open(os.path.join(session.workdir, "DGLIST.DAT"), "wb") as f:
                    f.write(record_bytes("5550109876", "Bo Tran", "Kite"))
                session.start()
                session.wait_for(main_screen_shown)
                self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
                self.type_add_entry(session, "Eve Quist", "Nighthawk", "5550101234")
                session.wait_for("Another")
                with open(log, encoding="utf-8") as f:
                    line = f.read()
                self.assertIn(node, line.split("\t") + line.split())
                self.assertIn(user, line)
                self.assertNotIn("SECRET", line)

    def test_a_drop_file_of_another_name_or_missing_is_a_command_line_error(self):
        for arguments, message in ((["callinfo.bbs"], "DOOR.SYS, XTRN.DAT or DOOR32.SYS"), (["door.sys"], "door.sys")):
            with self.subTest(arguments=arguments):
                session = self.session(arguments=arguments)
                self.assertEqual(session.wait_exit(), 2)
                self.assertIn(message, session.screen().flat_text())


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
