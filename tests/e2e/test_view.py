"""End-to-end tests of the View command in a real terminal: the screen
listing page by page, and the printed listing delivered byte for byte to a
file, to a command, and an error from a destination that cannot be used.

Run: python3 tests/e2e/test_view.py path/to/dialguard
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession  # noqa: E402

BINARY = None
PROMPT = "[DIALGUARD]> "
CHOICE = "print to [S]creen or [P]rinter or [Q]uit ?"
ANY_KEY = "Press any key to continue"
HEADER = (b"DIALGUARD Version .01 by CORVANE Software\r\n"
          b"The Velmire BBS  555-010-4477\r\n\r\n\r\n")
BLACK, BLUE, DARK_GREY, WHITE = 0, 1, 8, 15


def numbered_records(count):
    return [(f"55501{n:05d}", f"Caller {n}", f"Handle {n}") for n in range(1, count + 1)]


def list_bytes(records):
    return b"".join(f"{number}\r\n{name}\r\n{handle}\r\n".encode() for number, name, handle in records)


def fitting_row(record):
    """A record whose fields fit: the name from column 13, the handle from 45."""
    number, name, handle = record
    return number.ljust(12) + name.ljust(32) + handle


def main_screen_shown(screen):
    return screen.row_text(7).startswith(PROMPT)


class ViewTestCase(unittest.TestCase):
    def started(self, records=None, list_data=None, env=None):
        self.workdir = tempfile.mkdtemp(prefix="dialguard-view-")
        self.addCleanup(shutil.rmtree, self.workdir, True)
        data = list_data if list_data is not None else list_bytes(records or [])
        with open(os.path.join(self.workdir, "DGLIST.DAT"), "wb") as f:
            f.write(data)
        session = DialguardSession(BINARY, rows=25, workdir=self.workdir, env=env or {})
        self.addCleanup(session.close)
        session.start()
        session.wait_for(main_screen_shown)
        return session

    def view(self, session, choice):
        session.type(".v")
        session.enter()
        session.wait_for(lambda s: s.row_trimmed(24).strip() == CHOICE)
        session.type(choice)

    def quit(self, session):
        session.wait_for(main_screen_shown)
        session.type(".q")
        session.enter()
        session.wait_for("Thank you for using")
        session.type("x")
        self.assertEqual(session.wait_exit(), 0)


class ScreenListingTest(ViewTestCase):
    def test_seventeen_records_fill_a_page_then_one_row_then_end_of_file(self):
        records = numbered_records(17)
        session = self.started(records)
        self.view(session, "s")
        screen = session.wait_for(lambda s: s.row_trimmed(22) == fitting_row(records[15]))
        for row in range(7, 23):
            self.assertEqual(screen.row_trimmed(row), fitting_row(records[row - 7]), f"row {row}:\n{screen}")
        self.assertEqual(screen.foregrounds_of_text(7), {DARK_GREY})
        self.assertEqual(screen.row_trimmed(23), "")
        self.assertEqual(screen.row_trimmed(24).strip(), ANY_KEY)
        session.type("q")  # no key leaves the listing early
        screen = session.wait_for(lambda s: "End of File" in s.row_text(23))
        self.assertEqual(screen.row_trimmed(7), fitting_row(records[16]))
        for row in range(8, 23):
            self.assertEqual(screen.row_trimmed(row), "", f"row {row}:\n{screen}")
            self.assertEqual(screen.backgrounds(row, 1, 80), {BLACK}, f"row {row}")
        self.assertEqual(screen.backgrounds(23, 1, 79), {BLUE})
        self.assertTrue(screen.cell(23, 40).blink, "End of File blinks")
        session.type(" ")
        self.quit(session)

    def test_a_missing_list_is_reported_before_the_page_is_blanked(self):
        session = self.started([])
        os.remove(os.path.join(self.workdir, "DGLIST.DAT"))
        self.view(session, "S")
        screen = session.wait_for("ERROR - File Not Found")
        self.assertEqual(screen.row_trimmed(7), PROMPT + ".v")
        self.assertEqual(screen.row_trimmed(24).strip(), "[R]etry or [A]bort")
        session.type("a")
        self.quit(session)


class PrintedListingTest(ViewTestCase):
    RECORDS = [
        ("5550101234", "Ann Lee", "Quill"),
        ("5550109876", "A name of forty characters and not less!", "Kite"),
        ("5550105555", "Cy Dahl", "a handle that ends exactly in col 80"),
        ("5550107777", "", ""),
    ]
    # The line model by hand: a name past column 44 sends the handle to the
    # next line; a handle ending in column 80 gives an empty line after it.
    LINES = (b"5550101234  Ann Lee                         Quill\r\n"
             b"5550109876  A name of forty characters and not less!\r\n"
             + b" " * 44 + b"Kite\r\n"
             b"5550105555  Cy Dahl                         a handle that ends exactly in col 80\r\n\r\n"
             b"5550107777" + b" " * 34 + b"\r\n")

    def print_listing(self, session):
        self.view(session, "p")
        session.wait_for("Ready printer")
        session.type(" ")
        return session.wait_for(lambda s: "End of File" in s.row_text(23))

    def test_a_file_printer_gets_each_listing_appended_byte_for_byte(self):
        printed = os.path.join(tempfile.mkdtemp(prefix="dialguard-paper-"), "paper.txt")
        self.addCleanup(shutil.rmtree, os.path.dirname(printed), True)
        session = self.started(self.RECORDS, env={"DIALGUARD_PRINTER": printed})
        screen = self.print_listing(session)
        self.assertEqual(screen.row_trimmed(7).strip(), "Ready printer")
        self.assertEqual(screen.foregrounds_of_text(7), {WHITE})
        with open(printed, "rb") as f:
            self.assertEqual(f.read(), HEADER + self.LINES)
        session.type(" ")
        session.wait_for(main_screen_shown)
        self.print_listing(session)
        session.type(" ")
        self.quit(session)
        with open(printed, "rb") as f:
            self.assertEqual(f.read(), (HEADER + self.LINES) * 2)

    def test_a_command_printer_gets_the_listing_on_its_input(self):
        out = os.path.join(tempfile.mkdtemp(prefix="dialguard-paper-"), "piped.txt")
        self.addCleanup(shutil.rmtree, os.path.dirname(out), True)
        session = self.started(self.RECORDS, env={"DIALGUARD_PRINTER": f"|cat > '{out}'"})
        self.print_listing(session)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), HEADER + self.LINES)
        session.type(" ")
        self.quit(session)

    def test_a_printer_that_cannot_be_opened_is_reported_at_the_header(self):
        missing = os.path.join(tempfile.gettempdir(), "dialguard-no-such-folder", "paper.txt")
        session = self.started(self.RECORDS, env={"DIALGUARD_PRINTER": missing})
        self.view(session, "P")
        session.wait_for("Ready printer")
        session.type(" ")
        screen = session.wait_for("ERROR - Path Not Found")
        self.assertEqual(screen.row_trimmed(24).strip(), "[R]etry or [A]bort")
        session.type("A")
        self.quit(session)

    def test_a_command_that_ends_before_reading_the_listing_is_a_device_error_and_retry_goes_on(self):
        paper = tempfile.mkdtemp(prefix="dialguard-paper-")
        self.addCleanup(shutil.rmtree, paper, True)
        out, gate = os.path.join(paper, "piped.txt"), os.path.join(paper, "gate")
        # The first run takes one line (sh's read takes a pipe's bytes one
        # at a time), then ends with status 0; later runs copy their input.
        command = (f"|if [ -e '{gate}' ]; then cat >> '{out}'; else touch '{gate}'; "
                   f"IFS= read -r line; printf '%s\\n' \"$line\" >> '{out}'; sleep 0.5; exit 0; fi")
        records = numbered_records(60)
        session = self.started(records, env={"DIALGUARD_PRINTER": command})
        self.view(session, "p")
        session.wait_for("Ready printer")
        session.type(" ")
        screen = session.wait_for("ERROR - Device I/O")
        self.assertEqual(screen.row_trimmed(24).strip(), "[R]etry or [A]bort")
        session.type("r")
        session.wait_for(lambda s: "End of File" in s.row_text(23))
        lines = b"".join(f"{n}  {name}".ljust(44).encode() + handle.encode() + b"\r\n"
                         for n, name, handle in records)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), HEADER + lines)
        session.type(" ")
        self.quit(session)

    def test_a_command_that_cannot_run_is_a_device_error(self):
        session = self.started(self.RECORDS, env={"DIALGUARD_PRINTER": "|/nonexistent/lp -d office"})
        self.view(session, "P")
        session.wait_for("Ready printer")
        session.type(" ")
        session.wait_for("ERROR - Device I/O")
        session.type("a")
        self.quit(session)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_view.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
