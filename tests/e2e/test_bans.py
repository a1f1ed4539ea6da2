"""End-to-end tests of the ban file with the real binary: a BBS's own
pattern file read as it stands (its fields, its expiry dates, its bytes
kept through every rewrite), ban's new forms, a planted link never written
through when ban makes a missing file, and a ban file that cannot be read,
on the command line and on the full screen.

Run: python3 tests/e2e/test_bans.py path/to/dialguard
"""

import os
import pwd
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DialguardSession, DialogueTestCase, main_screen_shown, record_bytes, Scratch  # noqa: E402

BINARY = None
WHITE, BLUE = 15, 1

# A BBS's phone ban file: its header comment, a line with its fields (one
# it has that we do not), an expired line, our own plain reason, a line
# with leading blanks, and bytes no reader understands.
BBS_FILE = (b"; phone.can \x9b\n"
            b"900^\tt=20261201T101500-0500\tr=premium rate\tu=Sysop\tprot=telnet\n"
            b"666~\tt=20200101T000000Z\te=20200201\tr=prank calls\n"
            b"  555*99\tcalls at night\n"
            b"\x01\xff garbage\n")


class BanTestCase(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.folder = self.scratch.path

    def dialguard(self, *args, user=None):
        environment = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "DIALGUARD"))}
        environment.update({"LC_ALL": "C.UTF-8", "TZ": "UTC0"})
        command = [BINARY] + list(args)
        if user:
            command = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"] + command
        done = subprocess.run(command, cwd=self.folder, capture_output=True, timeout=60, env=environment)
        return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


class BbsBanFile(BanTestCase):
    def test_fields_are_read_expired_lines_ban_nothing_and_prune_keeps_every_other_byte(self):
        self.scratch.file("DGLIST.DAT", record_bytes("9005550100", "Bad Guy", "Troll"))
        self.scratch.file("DGBANS.DAT", BBS_FILE)
        self.assertEqual(self.dialguard("check", "9005550100"),
                         (3, "9005550100\tBad Guy\tTroll\n",
                          "dialguard: 9005550100 is banned by DGBANS.DAT line 2 (900^): premium rate\n"))
        self.assertEqual(self.dialguard("check", "5556660000")[0], 1, "the 666~ line expired in 2020")
        self.assertEqual(self.dialguard("check", "5551234599")[2],
                         "dialguard: 5551234599 is banned by DGBANS.DAT line 4 (555*99): calls at night\n")
        status, out, _ = self.dialguard("bans")
        self.assertEqual(out.split("\n")[:3], ["900^\tpremium rate\t20261201T101500-0500\t",
                                               "666~\tprank calls\t20200101T000000Z\t20200201",
                                               "555*99\tcalls at night\t\t"])
        self.assertEqual(self.dialguard("bans", "--prune")[:2], (0, "666~\tprank calls\t20200101T000000Z\t20200201\n"))
        self.assertEqual(self.scratch.bytes_of("DGBANS.DAT"), BBS_FILE.replace(BBS_FILE.split(b"\n")[2] + b"\n", b""))

    def test_ban_writes_the_bbs_fields_first_puts_it_on_top_and_a_line_that_never_decides_is_refused(self):
        self.scratch.file("DGLIST.DAT", b"")
        self.scratch.file("DGBANS.DAT", BBS_FILE)
        status, _, err = self.dialguard("ban", "9005^", "--reason", "pest", "--expires", "30d")
        self.assertEqual(status, 1)
        self.assertIn("would never decide: DGBANS.DAT line 2 (900^) comes first", err)
        self.assertEqual(self.dialguard("ban", "!9005550123")[0], 1)
        self.assertEqual(self.scratch.bytes_of("DGBANS.DAT"), BBS_FILE)
        self.assertEqual(self.dialguard("ban", "--first", "!9005550123", "--reason", "our own number")[0], 0)
        self.assertEqual(self.dialguard("ban", "7^", "--expires", "2099-01-01")[0], 0)
        data = self.scratch.bytes_of("DGBANS.DAT")
        self.assertRegex(data, rb"^!9005550123\tt=\d{8}T\d{6}\+0000\tr=our own number\n" + re.escape(BBS_FILE) +
                         rb"7\^\tt=\d{8}T\d{6}\+0000\te=20990101T000000\+0000\n$")
        self.assertEqual(self.dialguard("check", "9005550123")[0], 1, "the exception on top decides")


def door_sys(home_phone, **lines):
    """A 52-line DOOR.SYS, CR LF ended, with home_phone on line 12 and any
    other line given as line_N=bytes."""
    fields = {10: b"Bo Tran", 12: home_phone, 14: b"HUNTER2", 19: b"60", 36: b"Kite"}
    fields.update({int(name[5:]): value for name, value in lines.items()})
    return b"".join(fields.get(n, b"") + b"\r\n" for n in range(1, 53))


class BansAsTheBbsWritesThem(BanTestCase):
    """A BBS keeps a caller's phone as typed (555-111-4444) and its pattern
    file in the same form; both must ban the caller however the number is
    written, and nothing else in the drop file may let a banned caller in."""

    def setUp(self):
        super().setUp()
        self.scratch.file("DGLIST.DAT", b"")

    def test_a_punctuated_ban_bans_the_caller_in_every_form(self):
        status, _, err = self.dialguard("ban", "555-111-4444", "--reason", "prank calls")
        self.assertEqual((status, err), (0, "dialguard: 555-111-4444 bans every number whose digits are 5551114444\n"))
        self.assertRegex(self.scratch.bytes_of("DGBANS.DAT"), rb"^555-111-4444\tt=\d{8}T\d{6}\+0000\tr=prank calls\r\n$")
        self.assertEqual(self.dialguard("check", "5551114444")[0], 3)
        self.assertEqual(self.dialguard("check", "--digits", "(555) 111-4444")[0], 3)
        self.assertEqual(self.dialguard("add", "5551114444", "Bo Tran", "Kite")[0], 3)
        self.scratch.file("DOOR.SYS", door_sys(b"(555) 111-4444"))
        self.assertEqual(self.dialguard("check", "-q", "--drop-file", "DOOR.SYS"), (3, "", ""))
        self.assertEqual(self.dialguard("add", "--drop-file", "DOOR.SYS")[0], 3)
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), b"")

    def test_a_notepad_file_and_a_reason_with_an_equals_sign(self):
        self.scratch.file("DGBANS.DAT", b"\xef\xbb\xbf555222^\tpaid=no, calls=many\r\n")
        self.assertEqual(self.dialguard("check", "5552223333"),
                         (3, "", "dialguard: 5552223333 is banned by DGBANS.DAT line 1 (555222^): paid=no, "
                                 "calls=many\n"))

    def test_lines_the_check_does_not_use_never_let_a_banned_caller_in(self):
        self.scratch.file("DGBANS.DAT", b"555222^\n")
        odd_files = {
            "a DEL in the real name": door_sys(b"555-222-3333", line_10=b"Bo\x7fTran"),
            "a control byte in the alias": door_sys(b"555-222-3333", line_36=b"Ki\x01te"),
            "a location line of a mebibyte": door_sys(b"555-222-3333", line_11=b"x" * (1 << 20)),
        }
        for comment, data in odd_files.items():
            with self.subTest(comment):
                self.scratch.file("DOOR.SYS", data)
                self.assertEqual(self.dialguard("check", "-q", "--drop-file", "DOOR.SYS")[0], 3)
        self.scratch.file("DOOR.SYS", door_sys(b"no phone", line_13=b"555-0101"))
        for subcommand in ("check", "add"):
            with self.subTest(subcommand):
                status, _, err = self.dialguard(subcommand, "--drop-file", "DOOR.SYS")
                self.assertEqual(status, 2)
                self.assertIn("DOOR.SYS line 13: the number holds 7 digits, not 10", err)


class BbsBanFileInImports(BanTestCase):
    def test_import_skips_rows_the_bbs_file_bans_and_names_their_reason(self):
        self.scratch.file("DGLIST.DAT", b"")
        self.scratch.file("DGBANS.DAT", BBS_FILE)
        self.scratch.file("in.csv", b"number,real_name,handle\n9005550100,A B,C\n5556660000,D E,F\n"
                                    b"5551234599,G H,I\n")
        status, _, err = self.dialguard("import", "in.csv")
        self.assertEqual(status, 3)
        self.assertEqual(err, "dialguard: in.csv: line 2: 9005550100 is banned by DGBANS.DAT line 2 (900^): premium "
                              "rate; skipped\n"
                              "dialguard: in.csv: line 4: 5551234599 is banned by DGBANS.DAT line 4 (555*99): calls "
                              "at night; skipped\n"
                              "dialguard: import: 1 added, 2 skipped\n")
        self.assertEqual(self.scratch.bytes_of("DGLIST.DAT"), record_bytes("5556660000", "D E", "F"))
        status, out, _ = self.dialguard("bans", "--format", "json")
        self.assertEqual(out.split("\n")[0], '{"pattern":"900^","reason":"premium rate",'
                                             '"added":"20261201T101500-0500","expires":""}')


class PlantedLinks(BanTestCase):
    """Another user who may write the list's folder plants a link at the
    ban file's name, leading where that user could not write. The sysop's
    ban, run as root, must not make or change a file there."""

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("needs root to run as a second user")
        self.other = pwd.getpwnam("nobody")
        os.chmod(self.folder, 0o777)  # not sticky: the kernel's own link protection does not apply
        self.scratch.file("DGLIST.DAT", b"")
        self.victim_folder = self.scratch.file("root-only")
        os.mkdir(self.victim_folder, 0o700)

    def plant(self, target):
        done = subprocess.run(["setpriv", f"--reuid={self.other.pw_uid}", f"--regid={self.other.pw_gid}",
                               "--clear-groups", "ln", "-s", target, os.path.join(self.folder, "DGBANS.DAT")],
                              capture_output=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_a_link_leading_nowhere_is_never_created_through(self):
        target = os.path.join(self.victim_folder, "made-by-root")
        self.plant(target)
        status, _, err = self.dialguard("ban", "900^")
        self.assertEqual(status, 2, err)
        self.assertFalse(os.path.exists(target))
        self.assertEqual(os.readlink(os.path.join(self.folder, "DGBANS.DAT")), target)
        self.assertEqual(os.listdir(self.victim_folder), [])

    def test_a_missing_ban_file_is_made_as_a_new_file(self):
        self.assertEqual(self.dialguard("ban", "900^")[0], 0)
        path = os.path.join(self.folder, "DGBANS.DAT")
        self.assertFalse(os.path.islink(path))
        self.assertRegex(self.scratch.bytes_of("DGBANS.DAT"), rb"^900\^\tt=\d{8}T\d{6}\+0000\r\n$")


class UnusableBanFile(BanTestCase, DialogueTestCase):
    def test_the_command_line_fails_with_status_2(self):
        self.scratch.file("DGLIST.DAT", b"")
        os.mkdir(os.path.join(self.folder, "DGBANS.DAT"))
        status, _, err = self.dialguard("check", "9005550100")
        self.assertEqual(status, 2)
        self.assertIn("DGBANS.DAT", err)
        self.scratch.file("other.dat", b"1^\n" + b"9" * 5000 + b"\n")
        self.assertEqual(self.dialguard("--bans", "other.dat", "check", "9005550100"),
                         (2, "", "dialguard: other.dat: line 2 is longer than 4096 bytes, which no ban line is "
                                 "(error 15)\n"))

    def test_the_full_screen_warns_on_row_23_and_checks_on(self):
        session = DialguardSession(BINARY)
        self.addCleanup(session.close)
        with open(os.path.join(session.workdir, "DGLIST.DAT"), "wb") as f:
            f.write(record_bytes("9005550100", "Bad Guy", "Troll"))
        os.mkdir(os.path.join(session.workdir, "DGBANS.DAT"))
        session.start()
        session.wait_for(main_screen_shown)
        self.command(session, ".c", lambda s: "#########" in s.row_text(7))
        session.type("9005550100")
        session.enter()
        screen = session.wait_for("Number found")
        self.assert_band(screen, 23, "Ban file unusable (Path/File Access): number checked as if there were none",
                         WHITE, BLUE, blink=True)
        self.assertEqual(screen.row_trimmed(16), "")
        self.assertNotIn("[R]etry", screen.row_text(24))

    def test_the_full_screen_shows_the_bbs_reason(self):
        session = DialguardSession(BINARY)
        self.addCleanup(session.close)
        with open(os.path.join(session.workdir, "DGLIST.DAT"), "wb") as f:
            f.write(record_bytes("5550101234", "Ann Lee", "Quill"))
        with open(os.path.join(session.workdir, "DGBANS.DAT"), "wb") as f:
            f.write(BBS_FILE)
        session.start()
        session.wait_for(main_screen_shown)
        self.command(session, ".c", lambda s: "#########" in s.row_text(7))
        session.type("9005550100")
        session.enter()
        screen = session.wait_for("Number is banned!")
        self.assertEqual(screen.row_trimmed(17), "Reason   : premium rate")
        self.assertEqual(screen.row_trimmed(23), "")


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
