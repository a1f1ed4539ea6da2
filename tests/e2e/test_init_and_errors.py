"""End-to-end tests of the Init command and the error trap in a real
terminal: a new list from nothing and over an old one, the answers that
leave without a list or with the old one, wrong-length numbers, the trap on a
missing list (through Check), and, when run as root, a really full disk
(a small tmpfs) under Init and Add, with the file's bytes read back.

Run: python3 tests/e2e/test_init_and_errors.py path/to/dialguard
"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession, DialogueTestCase, main_screen_shown, record_bytes  # noqa: E402

BINARY = None

BLACK, BLUE, CYAN, RED, MAGENTA = 0, 1, 3, 4, 5
LIGHT_BLUE, LIGHT_CYAN, LIGHT_RED, YELLOW, WHITE = 9, 11, 12, 14, 15

TITLE = "- Sysop Initialization -"
WARNING = "WARNING - This will destroy any current data!"
QUESTION = "Do you still wish to initialize?"
YES_OR_NO = "[Y]es or [N]o"
NUMBER_PROMPT = "Input 10 digit phone number. Q to exit."
LENGTH_MESSAGE = "Number must be 10 digits only! Q to exit"
COMPLETE = "Initialization Complete"
ANY_KEY = "Press any key to continue"
RETRY_OR_ABORT = "[R]etry or [A]bort"
EMPTY_FIELD = "Number      : ##########"
LIST_NAME = "DGLIST.DAT"


ANN = record_bytes("5550101234", "Ann Lee", "Quill")
BO = record_bytes("5550109876", "Bo Tran", "Kite")
CY = record_bytes("5550105555", "Cy Dahl", "Owl")


def list_spellings(directory):
    """The names in directory that spell the list in any letter case."""
    return sorted(name for name in os.listdir(directory) if name.lower() == LIST_NAME.lower())


class InitDialogueTestCase(DialogueTestCase):
    def started(self, list_bytes=None, workdir=None, list_name=LIST_NAME):
        session = DialguardSession(BINARY, workdir=workdir)
        self.addCleanup(session.close)
        self.workdir = session.workdir
        if list_bytes is not None:
            with open(self.path(list_name), "wb") as f:
                f.write(list_bytes)
        session.start()
        session.wait_for(main_screen_shown)
        return session

    def path(self, name=LIST_NAME):
        return os.path.join(self.workdir, name)

    def list_bytes(self):
        with open(self.path(), "rb") as f:
            return f.read()

    def start_init(self, session):
        return self.command(session, ".i", lambda s: YES_OR_NO in s.row_text(24))

    def type_details(self, session, name, handle):
        """After Y: the name and the handle, up to the empty number field."""
        session.wait_for(lambda s: s.row_trimmed(12) == "Sysop Name  :")
        session.type(name)
        session.enter()
        session.wait_for(lambda s: s.row_trimmed(13) == "Sysop Handle:")
        session.type(handle)
        session.enter()
        return session.wait_for(lambda s: s.row_trimmed(14) == EMPTY_FIELD)

    def init_up_to_the_write(self, session, name, handle, number):
        self.start_init(session)
        session.type("y")
        self.type_details(session, name, handle)
        session.type(number)
        session.enter()

    def assert_labelled(self, screen, row, label, value):
        """A light cyan label, then the text typed in cyan from column 15."""
        self.assertEqual(screen.row_trimmed(row), (label + value).rstrip(), f"row {row}:\n{screen}")
        label_cells = [screen.cell(row, c) for c in range(1, len(label) + 1)]
        self.assertEqual({cell.fg for cell in label_cells if cell.char != " "}, {LIGHT_CYAN})
        for column in range(15, 15 + len(value)):
            self.assertEqual(screen.cell(row, column).fg, CYAN, f"row {row} column {column}")

    def assert_unchanged_by(self, session, before, *keys):
        """Presses each key (a tmux key name, or text for letters) and finds
        the screen exactly as before, every cell and colour."""
        for key in keys:
            if len(key) == 1:
                session.type(key)
            else:
                session.keys(key)
            session.settle()
            after = session.screen()
            self.assertEqual(after.grid, before.grid, f"after {key!r}:\n{after}")


class InitTest(InitDialogueTestCase):
    def test_init_from_no_list_writes_exactly_the_sysop_record(self):
        session = self.started()
        screen = self.start_init(session)
        self.assert_band(screen, 7, TITLE, YELLOW, BLACK)
        self.assert_band(screen, 12, WARNING, LIGHT_RED, BLACK, blink=True)
        self.assert_band(screen, 14, QUESTION, CYAN, BLACK)
        self.assert_band(screen, 24, YES_OR_NO, YELLOW, RED)

        session.type("Y")
        screen = session.wait_for(lambda s: s.row_trimmed(12) == "Sysop Name  :")
        self.assert_band(screen, 7, TITLE, YELLOW, BLACK)
        self.assertEqual(screen.row_trimmed(14), "", "the question is gone")
        self.assert_band(screen, 24, "Input sysop's real name", YELLOW, RED)
        self.assertEqual(session.cursor(), (12, 15))
        session.type("Ann Lee")
        session.enter()
        screen = session.wait_for(lambda s: s.row_trimmed(13) == "Sysop Handle:")
        self.assert_band(screen, 24, "Input sysop's handle", YELLOW, RED)
        self.assertEqual(session.cursor(), (13, 15))
        session.type("Quill")
        session.enter()
        screen = session.wait_for(lambda s: s.row_trimmed(14) == EMPTY_FIELD)
        self.assert_band(screen, 24, NUMBER_PROMPT, YELLOW, RED)
        self.assertEqual({screen.cell(14, c).fg for c in range(15, 25)}, {MAGENTA})
        self.assertEqual(session.cursor(), (14, 15))
        session.type("5550101234")
        session.enter()

        screen = session.wait_for(COMPLETE)
        self.assert_labelled(screen, 12, "Sysop Name  : ", "Ann Lee")
        self.assert_labelled(screen, 13, "Sysop Handle: ", "Quill")
        self.assert_labelled(screen, 14, "Number      : ", "5550101234")
        self.assert_band(screen, 17, COMPLETE, LIGHT_BLUE, BLACK)
        self.assert_band(screen, 24, ANY_KEY, YELLOW, RED)
        self.assertEqual(self.list_bytes(), ANN, "on disk before the pause")
        session.type("x")
        session.wait_for(main_screen_shown)
        self.assertEqual(list_spellings(self.workdir), [LIST_NAME])
        self.assertEqual(self.list_bytes(), ANN)

    def test_init_over_a_list_from_a_dos_disk_leaves_only_the_new_record(self):
        session = self.started(BO + CY + BO + b"\x1a", list_name="dglist.dat")
        self.init_up_to_the_write(session, "Ann Lee", "Quill", "5550101234")
        session.wait_for(COMPLETE)
        session.type(" ")
        session.wait_for(main_screen_shown)
        self.assertEqual(list_spellings(self.workdir), ["dglist.dat"])  # the list keeps its name
        with open(self.path("dglist.dat"), "rb") as f:
            self.assertEqual(f.read(), ANN)

    def test_empty_name_and_handle_are_written_as_empty_lines(self):
        session = self.started(BO)
        self.init_up_to_the_write(session, "", "", "5550101234")
        session.wait_for(COMPLETE)
        self.assertEqual(self.list_bytes(), b"5550101234\r\n\r\n\r\n")

    def test_no_leaves_the_list_and_other_keys_change_nothing(self):
        session = self.started(BO + CY)
        before = self.start_init(session)
        self.assert_unchanged_by(session, before, "x", "Q", "Enter", "F1", "Left", "Escape")
        session.type("n")
        session.wait_for(main_screen_shown)
        self.assertEqual(self.list_bytes(), BO + CY)

    def test_quit_at_the_number_leaves_an_empty_list_that_check_reads(self):
        session = self.started(BO)
        self.start_init(session)
        session.type("y")
        self.type_details(session, "Ann Lee", "Quill")
        session.type("q")
        session.enter()
        session.wait_for(main_screen_shown)
        self.assertEqual(list_spellings(self.workdir), [LIST_NAME])
        self.assertEqual(self.list_bytes(), b"")
        with open(self.path("DGLIST.BAK"), "rb") as f:
            self.assertEqual(f.read(), BO, "the old list is in the backup")

        self.command(session, ".c", lambda s: "##########" in s.row_text(7))
        session.type("5550109876")
        session.enter()
        session.wait_for("End of Search.")
        session.type(" ")
        session.wait_for(main_screen_shown)

    def test_wrong_length_numbers_are_refused_on_row_24(self):
        session = self.started()
        self.start_init(session)
        session.type("y")
        self.type_details(session, "Ann Lee", "Quill")
        for wrong in ("555010123", "55501012345", ""):
            session.type(wrong)
            session.enter()
            screen = session.wait_for(LENGTH_MESSAGE)
            self.assert_band(screen, 24, LENGTH_MESSAGE, WHITE, RED, blink=True)
            self.assertEqual(screen.row_trimmed(14), EMPTY_FIELD, f"a fresh field after {wrong!r}")
            self.assertEqual(session.cursor(), (14, 15))
            self.assertEqual(self.list_bytes(), b"", "emptied at Y, never missing")
        session.type("5550101234")
        session.enter()
        session.wait_for(COMPLETE)
        self.assertEqual(self.list_bytes(), ANN)


class MissingListTrapTest(InitDialogueTestCase):
    def check_a_missing_list(self, session, command=".c"):
        self.command(session, command, lambda s: "##########" in s.row_text(7))
        session.type("5550101234")
        session.enter()
        return session.wait_for("ERROR - File Not Found")

    def test_file_not_found_is_shown_and_abort_returns_clean(self):
        # The command and the Abort key in either case.
        for command, abort in ((".c", "A"), (".C", "a")):
            with self.subTest(command=command, abort=abort):
                session = self.started()
                screen = self.check_a_missing_list(session, command)
                self.assert_band(screen, 23, "ERROR - File Not Found", WHITE, BLUE, blink=True)
                self.assert_band(screen, 24, RETRY_OR_ABORT, YELLOW, RED)
                self.assertEqual(screen.row_trimmed(7), "Number: 5550101234", "the command's screen stays")
                self.assert_unchanged_by(session, screen, "x", "Q", "Enter", "F1", "Escape")
                session.type(abort)
                screen = session.wait_for(main_screen_shown)
                self.assertEqual(screen.row_trimmed(23), "")
                self.assertEqual(screen.backgrounds(23, 1, 80), {BLACK})
                self.assertEqual(list_spellings(self.workdir), [])
                session.close()

    def test_retry_after_the_list_appears_goes_on_with_the_check(self):
        session = self.started()
        self.check_a_missing_list(session)
        session.type("r")  # still missing: the same message again
        session.settle()
        screen = session.wait_for("ERROR - File Not Found")
        self.assert_band(screen, 24, RETRY_OR_ABORT, YELLOW, RED)
        with open(self.path("dglist.dat"), "wb") as f:
            f.write(BO + ANN)
        session.type("r")
        screen = session.wait_for("Number found")
        self.assertEqual(screen.row_trimmed(23), "")
        self.assertEqual(screen.row_trimmed(11), "Real Name: Ann Lee")
        session.type("q")
        session.wait_for(main_screen_shown)
        self.assertEqual(self.list_bytes_of("dglist.dat"), BO + ANN)

    def list_bytes_of(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


PAGE = 4096
DISK_SIZE = 16 * PAGE  # a 64 KiB tmpfs


def records_of_length(total):
    """Whole records, numbers all different, exactly total bytes long."""
    data = b""
    index = 0
    while total - len(data) > 250:
        data += record_bytes(f"55512{index:05d}", f"Caller {index}", "h" * 200)
        index += 1
    rest = total - len(data) - len(f"55512{index:05d}\r\nx\r\n\r\n")
    return data + record_bytes(f"55512{index:05d}", "x", "h" * rest)


class FullDiskTest(InitDialogueTestCase):
    """A real full disk: a small tmpfs as the current directory, filled to
    the last page by a filler file. Needs root to mount."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("the full-disk tests mount a tmpfs and need root")
        self.mount_point = tempfile.mkdtemp(prefix="dialguard-full-")
        self.addCleanup(os.rmdir, self.mount_point)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={DISK_SIZE}", "tmpfs", self.mount_point],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest(f"cannot mount a tmpfs: {mounted.stderr.strip()}")
        # Cleanups run last-in first-out: the program ends before the unmount.
        self.addCleanup(self.unmount)

    def unmount(self):
        if subprocess.run(["umount", self.mount_point], capture_output=True).returncode != 0:
            subprocess.run(["umount", "-l", self.mount_point], capture_output=True)

    def fill_disk(self):
        """Writes the filler until the disk takes no more."""
        filler = os.path.join(self.mount_point, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_APPEND)
        try:
            while True:
                os.write(fd, b"f" * PAGE)
        except OSError:
            pass
        finally:
            os.close(fd)

    def free_space(self):
        os.remove(os.path.join(self.mount_point, "filler"))

    def test_init_on_a_full_disk_abort_leaves_no_fragment_and_retry_one_record(self):
        session = self.started(BO, workdir=self.mount_point)
        self.start_init(session)
        session.type("y")
        session.wait_for(lambda s: s.row_trimmed(12) == "Sysop Name  :")
        self.fill_disk()  # after the Y, so that the old list's space is not needed
        self.type_details(session, "Ann Lee", "Quill")
        session.type("5550101234")
        session.enter()
        screen = session.wait_for("ERROR - Disk Full")
        self.assert_band(screen, 23, "ERROR - Disk Full", WHITE, BLUE, blink=True)
        self.assert_band(screen, 24, RETRY_OR_ABORT, YELLOW, RED)
        self.assertNotIn(COMPLETE, screen.text())
        self.assert_band(screen, 17, "Initializing DGLIST.DAT file", LIGHT_BLUE, BLACK, blink=True)
        session.type("a")
        session.wait_for(main_screen_shown)
        if list_spellings(self.workdir):
            self.assertEqual(self.list_bytes(), b"", "nothing of the record stays")

        # The Y moves the list to DGLIST.BAK over the old list kept there,
        # whose space comes back: the disk is filled again after it.
        self.start_init(session)
        session.type("y")
        session.wait_for(lambda s: s.row_trimmed(12) == "Sysop Name  :")
        self.fill_disk()
        self.type_details(session, "Ann Lee", "Quill")
        session.type("5550101234")
        session.enter()
        session.wait_for("ERROR - Disk Full")
        self.free_space()
        session.type("R")
        screen = session.wait_for(COMPLETE)
        self.assertEqual(screen.row_trimmed(23), "")
        self.assertEqual(self.list_bytes(), ANN)
        session.type(" ")
        session.wait_for(main_screen_shown)
        self.assertEqual(list_spellings(self.workdir), [LIST_NAME])

    def test_add_on_a_full_disk_keeps_only_whole_records(self):
        # The page ends inside the new record's name line: the number and
        # part of the name reach the disk before it is full.
        earlier = records_of_length(PAGE - 15)
        session = self.started(earlier, workdir=self.mount_point)
        self.fill_disk()
        for answer in ("a", "r"):
            self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
            self.type_add_entry(session, "Ann Lee", "Quill", "5550101234")
            screen = session.wait_for("ERROR - Disk Full")
            self.assert_band(screen, 23, "ERROR - Disk Full", WHITE, BLUE, blink=True)
            self.assertEqual(self.list_bytes(), earlier, "cut back to the whole records")
            if answer == "a":
                session.type("a")
                session.wait_for(main_screen_shown)
                self.assertEqual(self.list_bytes(), earlier)
            else:
                self.free_space()
                session.type("r")
                session.wait_for("Another")
                self.assertEqual(self.list_bytes(), earlier + ANN)
                session.type("n")
                session.wait_for(main_screen_shown)
        self.assertEqual(self.list_bytes(), earlier + ANN)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_init_and_errors.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
