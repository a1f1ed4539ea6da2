"""A list damaged from outside, in a real terminal and as real processes:
one that a killed writer left ending inside a record is mended by the next
Add that stores a record (the lines short of a whole record moved to
DGLIST.BAD under a header line naming the list, said on row 23 until the
next entry begins, or on standard error), while an earlier record's quote
or comma moves nothing; a last record lacking only its line end gets it and
stays; a write cut short by the file-size limit is put back; an Add
that stores nothing changes nothing; one with a Ctrl-Z before more data
refuses every Add, naming the mark's place, and its readers say once that
data follows the mark.

Run: python3 tests/e2e/test_damaged_list.py path/to/dialguard
"""

import os
import resource
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession, DialogueTestCase, main_screen_shown, record_bytes, run, Scratch  # noqa: E402

BINARY = None

WHITE, BLUE, YELLOW, RED = 15, 1, 14, 4
ANN = record_bytes("5550101234", "Ann Lee", "Quill")
BO = record_bytes("5550109876", "Bo Tran", "Kite")
CY = record_bytes("5550105555", "Cy Dahl", "Owl")
PART = b"5550107777\r\nHalf"
UNENDED = b"5550107777\r\nDee Ray\r\nMoth"


def side_file_parts(data):
    """The parts a DGLIST.BAD holds, each checked to follow its header line
    ("-- part of a record cut from DGLIST.DAT (device D, inode I) of SIZE
    bytes: N bytes from offset AT --")."""
    parts = []
    while data:
        header, _, rest = data.partition(b"\r\n")
        assert header.startswith(b"-- part of a record cut from DGLIST.DAT (device "), header
        length = int(header.rsplit(b": ", 1)[1].split()[0])
        parts.append(rest[:length])
        assert rest[length:length + 2] == b"\r\n", rest
        data = rest[length + 2:]
    return parts


class FullScreen(DialogueTestCase):
    def started_with_list(self, list_bytes):
        session = DialguardSession(BINARY)
        self.addCleanup(session.close)
        self.folder = session.workdir
        with open(os.path.join(self.folder, "DGLIST.DAT"), "wb") as f:
            f.write(list_bytes)
        session.start()
        session.wait_for(main_screen_shown)
        return session

    def bytes_of(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def test_add_moves_a_part_of_a_record_aside_and_says_so_on_row_23(self):
        session = self.started_with_list(ANN + PART)
        self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        self.type_add_entry(session, "Cy Dahl", "Owl", "5550105555")
        screen = session.wait_for("Another")
        self.assert_band(screen, 23, "2 lines (16 bytes) of an unfinished record moved to DGLIST.BAD", WHITE, BLUE,
                         blink=True)
        self.assertEqual(self.bytes_of("DGLIST.DAT"), ANN + CY)
        self.assertEqual(side_file_parts(self.bytes_of("DGLIST.BAD")), [PART])
        session.type("y")
        screen = session.wait_for(lambda s: s.row_trimmed(7) == "Real name   :")
        self.assertEqual(screen.row_trimmed(23), "", "the notice goes with the entry it was about")

    def test_an_add_given_up_at_the_duplicate_changes_nothing(self):
        for damaged in (ANN + PART, ANN + UNENDED):
            with self.subTest(damaged=damaged):
                session = self.started_with_list(damaged)
                self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
                self.type_add_entry(session, "Ann Again", "Q2", "5550101234")
                session.wait_for("Number already exists")
                session.type("b")
                session.wait_for("Another")
                self.assertEqual(self.bytes_of("DGLIST.DAT"), damaged)
                self.assertFalse(os.path.exists(os.path.join(self.folder, "DGLIST.BAD")))
                session.close()

    def test_a_last_record_lacking_only_its_line_end_gets_it_and_stays(self):
        session = self.started_with_list(ANN + UNENDED)
        self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        self.type_add_entry(session, "Cy Dahl", "Owl", "5550105555")
        screen = session.wait_for("Another")
        self.assert_band(screen, 23, "Line end added to the last record", WHITE, BLUE, blink=True)
        self.assertEqual(self.bytes_of("DGLIST.DAT"), ANN + UNENDED + b"\r\n" + CY)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "DGLIST.BAD")))

    def test_add_after_an_end_mark_with_data_is_refused_through_the_trap(self):
        session = self.started_with_list(ANN + b"\x1a" + BO)
        self.command(session, ".a", lambda s: s.row_trimmed(7) == "Real name   :")
        self.type_add_entry(session, "Cy Dahl", "Owl", "5550105555")
        screen = session.wait_for("ERROR - Data After End Mark")
        self.assert_band(screen, 23, "ERROR - Data After End Mark at Offset 28", WHITE, BLUE, blink=True)
        self.assert_band(screen, 24, "[R]etry or [A]bort", YELLOW, RED)
        session.type("a")
        session.wait_for(main_screen_shown)
        self.assertEqual(self.bytes_of("DGLIST.DAT"), ANN + b"\x1a" + BO)

    def test_view_says_at_its_end_that_data_follows_the_mark(self):
        session = self.started_with_list(ANN + b"\x1a" + BO)
        self.command(session, ".v", "[S]creen")
        session.type("s")
        screen = session.wait_for("End of File")
        self.assert_band(screen, 23, "End of File - data after the end mark at offset 28 not shown", WHITE, BLUE,
                         blink=True)


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def test_add_moves_the_part_aside_once_and_the_record_is_found(self):
        self.scratch.file("DGLIST.DAT", ANN + PART)
        status, _, err = run(BINARY, ["add", "5550105555", "Cy Dahl", "Owl"], self.scratch.path)
        self.assertEqual(status, 0)
        self.assertEqual(err, "dialguard: DGLIST.DAT: 2 lines (16 bytes) of an unfinished record "
                              "(from offset 28) moved to DGLIST.BAD\n")
        self.assertEqual(side_file_parts(self.scratch.bytes_of("DGLIST.BAD")), [PART])
        status, out, err = run(BINARY, ["check", "5550105555"], self.scratch.path)
        self.assertEqual((status, err), (0, ""))
        status, _, err = run(BINARY, ["add", "5550109876", "Bo Tran", "Kite"], self.scratch.path)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN + CY + BO)

    def test_only_an_append_repairs_the_end(self):
        self.scratch.file("DGLIST.DAT", ANN + UNENDED)
        status, _, err = run(BINARY, ["add", "5550107777", "Dee Again", "M2"], self.scratch.path)
        self.assertEqual(status, 1, err)  # already on the list: its last record is read whole
        status, _, err = run(BINARY, ["import", "--dry-run", "-"], self.scratch.path,
                             stdin=b"number,real_name,handle\r\n5550105555,Cy Dahl,Owl\r\n")
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN + UNENDED)
        status, _, err = run(BINARY, ["add", "5550105555", "Cy Dahl", "Owl"], self.scratch.path)
        self.assertEqual((status, err), (0, "dialguard: DGLIST.DAT: the last record lacked its line end, "
                                            "which was added\n"))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN + UNENDED + b"\r\n" + CY)
        self.assertFalse(os.path.exists(os.path.join(self.scratch.path, "DGLIST.BAD")))

    def test_only_lines_short_of_a_whole_record_move(self):
        quoted = record_bytes("5550106666", "Di Quote", '"Ace')
        comma = record_bytes("5550106666", "Lee, Ann", "Owl")
        cases = [
            # (the list, what moves to DGLIST.BAD, the notice)
            (ANN + quoted + BO, b"", ""),
            (quoted, b"", ""),
            (ANN + comma + BO, b"", ""),
            (ANN + quoted + PART, PART, "2 lines (16 bytes) of an unfinished record (from offset 56) "
                                        "moved to DGLIST.BAD\n"),
            (ANN + b"55501", b"55501", "1 line (5 bytes) of an unfinished record (from offset 28) "
                                       "moved to DGLIST.BAD\n"),
        ]
        for data, moved, notice in cases:
            with self.subTest(data=data):
                self.scratch.file("DGLIST.DAT", data)
                bad = os.path.join(self.scratch.path, "DGLIST.BAD")
                if os.path.exists(bad):
                    os.remove(bad)
                status, _, err = run(BINARY, ["add", "--force", "5550105555", "Cy Dahl", "Owl"], self.scratch.path)
                self.assertEqual((status, err), (0, "dialguard: DGLIST.DAT: " + notice if notice else ""))
                self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), data[:len(data) - len(moved)] + CY)
                self.assertEqual(side_file_parts(self.scratch.bytes_of("DGLIST.BAD")) if moved else [],
                                 [moved] if moved else [])

    def test_a_write_cut_short_by_the_file_size_limit_is_put_back(self):
        csv = b"number,real_name,handle\r\n" + b"".join(b"55501%05d,N%d,H%d\r\n" % (i, i, i) for i in range(300))
        runs = [
            # (arguments, the limit in bytes, the last message)
            (["add", "5550105555", "Cy Dahl", "Owl"], len(ANN) + 11, "dialguard: DGLIST.DAT: File too large "
                                                                      "(error 61)\n"),
            (["import", "in.csv"], 3000, "dialguard: import stopped at line 2: 0 added, 0 skipped\n"),
        ]
        for arguments, limit, last in runs:
            with self.subTest(arguments=arguments):
                self.scratch.file("DGLIST.DAT", ANN)
                self.scratch.file("in.csv", csv)

                def limited():
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

                done = subprocess.run([BINARY] + arguments, cwd=self.scratch.path, capture_output=True,
                                      preexec_fn=limited, timeout=60)
                err = done.stderr.decode()
                self.assertEqual(done.returncode, 2, err)
                self.assertIn("dialguard: DGLIST.DAT: File too large (error 61)\n", err)
                self.assertTrue(err.endswith(last), err)
                self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN)

    def test_an_end_mark_with_data_after_it_refuses_add_and_is_told_by_readers(self):
        self.scratch.file("DGLIST.DAT", ANN + b"\x1a" + BO)
        status, _, err = run(BINARY, ["add", "--force", "5550105555", "Cy Dahl", "Owl"], self.scratch.path)
        self.assertEqual(status, 2)
        self.assertIn("a Ctrl-Z end mark at offset 28 has data after it", err)
        notice = ("dialguard: DGLIST.DAT: the list has data after an end mark (a Ctrl-Z at offset 28); "
                  "nothing after it is read\n")
        status, out, err = run(BINARY, ["check", "5550109876"], self.scratch.path)
        self.assertEqual((status, err), (1, notice))
        status, out, err = run(BINARY, ["export"], self.scratch.path)
        self.assertEqual((status, err), (0, notice))
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), ANN + b"\x1a" + BO)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
