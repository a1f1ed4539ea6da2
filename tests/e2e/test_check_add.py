"""End-to-end tests of Check, Add and Find in a real terminal: each typed as
a sysop would, against a DGLIST.DAT the test writes, with the screen read
back cell by cell and the file's bytes compared afterwards.

Run: python3 tests/e2e/test_check_add.py path/to/dialguard
"""

import fcntl
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession, DialogueTestCase, hold_list_lock, main_screen_shown, record_bytes  # noqa: E402

BINARY = None

BLACK, LIGHT_GREY, RED, BROWN, LIGHT_CYAN, YELLOW = 0, 7, 4, 6, 11, 14
LIGHT_BLUE, LIGHT_MAGENTA, WHITE = 9, 13, 15


FIXTURE = (record_bytes("5550101234", "Ann Lee", "Quill") + record_bytes("5550109876", "Bo Tran", "Kite") +
           record_bytes("555-777-88", "Cy Dahl", "Owl"))


class ListCommandTestCase(DialogueTestCase):
    def started_with_list(self, list_bytes):
        session = DialguardSession(BINARY)
        self.addCleanup(session.close)
        self.list_path = os.path.join(session.workdir, "DGLIST.DAT")
        with open(self.list_path, "wb") as f:
            f.write(list_bytes)
        session.start()
        session.wait_for(main_screen_shown)
        return session

    def list_bytes(self):
        with open(self.list_path, "rb") as f:
            return f.read()

    def assert_value_line(self, screen, row, label, value):
        """A label in light grey, then the record's text in yellow."""
        self.assertEqual(screen.row_trimmed(row), label + value, f"row {row}:\n{screen}")
        self.assertEqual(screen.cell(row, 1).fg, LIGHT_GREY)
        for column in range(len(label) + 1, len(label) + len(value) + 1):
            self.assertEqual(screen.cell(row, column).fg, YELLOW, f"row {row} column {column}")


class CheckTest(ListCommandTestCase):
    def test_check_shows_each_match_then_ends_the_search(self):
        session = self.started_with_list(FIXTURE + record_bytes("5550109876", "Dee Marsh", "Sparrow"))
        screen = self.command(session, ".c", lambda s: s.row_trimmed(7) == "Number: ##########")
        self.assert_band(screen, 24, "Input 10 digit phone number. Q to exit.", YELLOW, RED)
        self.assertEqual(session.cursor(), (7, 9))

        session.type("5550109876")
        screen = session.wait_for(lambda s: s.row_trimmed(7) == "Number: 5550109876")
        self.assertEqual({screen.cell(7, c).fg for c in range(9, 19)}, {LIGHT_BLUE})
        session.enter()
        screen = session.wait_for("Number found")
        self.assertEqual(screen.row_trimmed(10), "Number found")
        self.assertEqual(screen.cell(10, 1).fg, LIGHT_MAGENTA)
        self.assertTrue(screen.cell(10, 1).blink)
        self.assert_value_line(screen, 11, "Real Name: ", "Bo Tran")
        self.assert_value_line(screen, 12, "Handle   : ", "Kite")
        self.assert_band(screen, 24, "[C]ontinue search   [Q]uit search", YELLOW, RED)

        session.type("c")
        screen = session.wait_for("Dee Marsh")
        self.assert_value_line(screen, 11, "Real Name: ", "Dee Marsh")
        self.assert_value_line(screen, 12, "Handle   : ", "Sparrow")

        session.type("C")
        screen = session.wait_for("End of Search.")
        for row in (10, 11, 12):
            self.assertEqual(screen.row_trimmed(row), "", f"row {row}")
        self.assert_band(screen, 20, "End of Search.", LIGHT_BLUE, BLACK, blink=True)
        self.assert_band(screen, 24, "Press any key to continue", YELLOW, RED)

        session.type("x")
        session.wait_for(main_screen_shown)
        self.assertEqual(self.list_bytes(), FIXTURE + record_bytes("5550109876", "Dee Marsh", "Sparrow"))

class AddTest(ListCommandTestCase):
    def test_add_stores_a_new_caller_then_warns_of_a_duplicate(self):
        session = self.started_with_list(FIXTURE)
        screen = self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        self.assert_band(screen, 24, "Input user's real first and last name", YELLOW, RED)
        self.assertEqual(screen.cell(7, 1).fg, BROWN)
        self.assertEqual(session.cursor(), (7, 15))

        session.type("Eve Quist")
        session.enter()
        screen = session.wait_for(lambda s: s.row_trimmed(8) == "Handle      :")
        self.assert_band(screen, 24, "Input user's handle", YELLOW, RED)
        self.assertEqual(screen.cell(7, 15).fg, LIGHT_GREY)
        session.type("Nighthawk")
        session.enter()
        screen = session.wait_for(lambda s: s.row_trimmed(9) == "Number      : ##########")
        session.type("555010")  # too short first
        session.enter()
        screen = session.wait_for("Number must be 10 digits only! Q to exit")
        self.assertEqual(screen.row_trimmed(7), "Real name   : Eve Quist")
        self.assertEqual(screen.row_trimmed(8), "Handle      : Nighthawk")
        self.assertEqual(screen.row_trimmed(9), "Number      : ##########")
        session.type("5550104444")
        session.enter()
        screen = session.wait_for("Another")
        self.assertEqual(screen.row_trimmed(15), "Another?")
        self.assertEqual(screen.cell(15, 1).fg, LIGHT_CYAN)
        self.assertTrue(screen.cell(15, 8).blink)
        self.assert_band(screen, 24, "[Y]es or [N]o", YELLOW, RED)
        # On disk before the question is asked.
        self.assertEqual(self.list_bytes(), FIXTURE + record_bytes("5550104444", "Eve Quist", "Nighthawk"))

        session.type("y")
        screen = session.wait_for(lambda s: s.row_trimmed(7) == "Real name   :")
        for row in range(8, 16):
            self.assertEqual(screen.row_trimmed(row), "", f"row {row}")
        self.type_add_entry(session, "Fay Ruiz", "Kite II", "5550109876")
        screen = session.wait_for("Number already exists!")
        self.assertEqual(screen.row_trimmed(18), "Number already exists!")
        self.assert_value_line(screen, 19, "Real Name: ", "Bo Tran")
        self.assert_value_line(screen, 20, "Handle   : ", "Kite")
        self.assert_band(screen, 24, "a[B]ort   [A]dd", YELLOW, RED)

        session.type("b")
        screen = session.wait_for("Another")
        for row in (18, 19, 20):
            self.assertEqual(screen.row_trimmed(row), "", f"row {row}")
        session.type("n")
        session.wait_for(main_screen_shown)
        self.assertEqual(self.list_bytes(), FIXTURE + record_bytes("5550104444", "Eve Quist", "Nighthawk"))


class FindTest(ListCommandTestCase):
    def test_a_number_added_on_another_node_during_the_add_gets_the_duplicate_warning(self):
        # Another node holds the list's lock shared while the Add scans, so
        # the Add's append waits for it; meanwhile that node's record with
        # the same number lands. The append's look under its lock finds it.
        session = self.started_with_list(FIXTURE)
        self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        other = record_bytes("5550105555", "Gil Other", "Elsewhere")
        with hold_list_lock(self.list_path, fcntl.LOCK_SH):
            self.type_add_entry(session, "Gil Hart", "Heron", "5550105555")
            session.wait_for("Waiting for the list")
            with open(self.list_path, "ab") as f:
                f.write(other)
        screen = session.wait_for("Number already exists")
        self.assertEqual(screen.row_trimmed(19), "Real Name: Gil Other")
        self.assert_band(screen, 24, "a[B]ort   [A]dd", YELLOW, RED)
        session.type("b")
        session.wait_for("Another")
        self.assertEqual(self.list_bytes(), FIXTURE + other)

    def test_find_matches_digits_across_punctuation_and_names_in_any_case(self):
        session = self.started_with_list(FIXTURE)
        screen = self.command(session, ".f", lambda s: s.row_trimmed(7) == "Find:")
        self.assert_band(screen, 24, "Input digits or part of a name or handle. Q to exit.", YELLOW, RED)
        session.type("(555) 777-88")
        session.enter()
        screen = session.wait_for("Entry found")
        self.assert_value_line(screen, 11, "Number   : ", "555-777-88")
        self.assert_value_line(screen, 12, "Real Name: ", "Cy Dahl")
        self.assert_value_line(screen, 13, "Handle   : ", "Owl")
        session.type("c")
        session.wait_for("End of Search.")
        session.type(" ")
        session.wait_for(main_screen_shown)

        self.command(session, ".f", lambda s: s.row_trimmed(7) == "Find:")
        session.type("QUI")
        session.enter()
        screen = session.wait_for("Entry found")
        self.assert_value_line(screen, 12, "Real Name: ", "Ann Lee")
        session.type("q")
        session.wait_for(main_screen_shown)
        self.assertEqual(self.list_bytes(), FIXTURE)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_check_add.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
