"""dialguard doctor with the real binary on folders set up badly on
purpose, as the sysop (root) beside nobody, a real second user who plants
files in a shared folder and who is also the BBS user that may not write
root's list. Each finding's mend is run as printed, and doctor then finds
nothing: the mends are real commands that mend.

Run (as root): python3 tests/e2e/test_doctor.py path/to/dialguard
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import record_bytes  # noqa: E402
from hostile_ground import ATTACKER, HostileGround  # noqa: E402
from private_cups import DefaultQueueCase  # noqa: E402
from harness import DialguardSession  # noqa: E402

ANN = record_bytes("5550101234", "Ann Lee", "Quill")


class Doctor(HostileGround):
    def setUp(self):
        super().setUp()
        self.printer = os.path.join(self.root, "listings.txt")
        # A setup with nothing to mend but what a test spoils: a printer file
        # (no print server asked), a terminal type terminfo knows.
        self.env = {"DIALGUARD_PRINTER": self.printer, "TERM": "xterm", "DIALGUARD_LOG": "",
                    "DIALGUARD_LIST": "", "DIALGUARD_BANS": ""}

    def doctor(self, *args, env=None, user=None):
        status, out, err = self.sysop("doctor", *args, env=dict(self.env, **(env or {})), user=user)
        self.assertEqual(err, "")
        return status, out.decode()

    def findings(self, report):
        """(about and problem, mend) of each finding in the report."""
        blocks = report.split("\n\n")[1:-1]
        found = []
        for block in blocks:
            problem, mend = block.split("\n  mend: ")
            found.append((problem, mend))
        return found

    def mend_all(self, report, env=None):
        """Runs each mend as printed, with this dialguard first on the PATH."""
        path = os.path.dirname(self.BINARY) + os.pathsep + os.environ.get("PATH", "")
        for _, mend in self.findings(report):
            done = subprocess.run(["/bin/sh", "-c", mend], cwd=self.folder, capture_output=True, timeout=60,
                                  env={**os.environ, **self.env, **(env or {}), "PATH": path})
            self.assertEqual(done.returncode, 0, (mend, done.stderr))

    def test_a_tidy_setup_has_nothing_to_mend(self):
        os.chmod(self.folder, 0o755)
        self.put("DGLIST.DAT", ANN, 0o644)
        self.put("DGBANS.DAT", b"; premium\r\n!900555^\r\n900^\tpremium rate\r\n", 0o644)
        status, report = self.doctor()
        self.assertEqual(status, 0, report)
        self.assertTrue(report.endswith("\nnothing to mend\n"), report)
        self.assertIn("list        DGLIST.DAT\n", report)
        self.assertIn("ban file    DGBANS.DAT\n", report)
        self.assertIn("printer     " + self.printer + "\n", report)

    def test_a_shared_folder_spoilt_by_another_user_is_mended_by_the_commands_given(self):
        # The sticky world-writable folder of a shared drop folder; nobody
        # squats the lock file and leaves a rewrite's file; root's list and
        # ban file may be written by anyone; the ban file has a line an
        # earlier one decides for, an exception after its ban, and a line
        # too long to read; the change log is nobody's link.
        self.put("DGLIST.DAT", ANN, 0o666)
        bans = (b"\xef\xbb\xbf900^\tpremium rate\r\n9005551234\r\n666~\r\n!900555^\toffice\r\n5550101234\r\n" +
                b"x" * 5000 + b"\r\n")
        self.put("DGBANS.DAT", bans, 0o666)
        self.attacker_does("touch DGLIST.LCK .DGLIST.DAT.0123456789abcdef.tmp && ln -s /etc/passwd changes.log")
        log = self.path("changes.log")
        printer = os.path.join(self.root, "spool", "listings.txt")
        env = {"DIALGUARD_LOG": log, "DIALGUARD_PRINTER": printer}
        status, report = self.doctor(env=env)
        self.assertEqual(status, 1, report)
        expected = [
            (".: every user may make files in this folder (mode 1777, sticky)", "chmod o-w ."),
            (".: 1 file left by a rewrite", "rm -- .DGLIST.DAT.0123456789abcdef.tmp"),
            ("DGLIST.LCK: the list's lock file is nobody's, who may not write the list", "rm -- DGLIST.LCK  # as root"),
            ("DGLIST.DAT: every user may write the list (mode 0666)", "chmod o-w DGLIST.DAT"),
            ("DGBANS.DAT: every user may write the ban file (mode 0666)", "chmod o-w DGBANS.DAT"),
            ("DGBANS.DAT: line 6 is longer than 4,096 bytes", "sed -i '6d' DGBANS.DAT"),
            ("DGBANS.DAT: line 2 (9005551234) never decides: line 1 (900^)", "sed -i '2d' DGBANS.DAT"),
            ("DGBANS.DAT: line 4 (!900555^) never decides: line 1 (900^)",
             "dialguard unban '!900555^' && dialguard ban --first '!900555^' --reason office"),
            ("DIALGUARD_LOG=" + log + ": the change log is a symbolic link", "rm " + log),
            ("DIALGUARD_PRINTER=" + printer + ": its folder " + os.path.dirname(printer) + " does not exist",
             "mkdir -p " + os.path.dirname(printer)),
        ]
        found = self.findings(report)
        self.assertEqual(len(found), len(expected), report)
        for (problem, mend), (wanted_problem, wanted_mend) in zip(found, expected):
            self.assertTrue(problem.startswith(wanted_problem), (problem, wanted_problem))
            self.assertEqual(mend, wanted_mend)
        self.assertIn("it begins with a byte order mark, which DIALGUARD passes over", report)

        self.mend_all(report, env=env)
        status, report = self.doctor(env=env)
        self.assertEqual(status, 0, report)
        self.assertEqual(os.readlink(log) if os.path.islink(log) else None, None)
        with open("/etc/passwd", "rb") as f:
            self.assertNotIn(b"5550101234", f.read())
        # Line 5 (the whole number) and the exception, now first, survive.
        status, out, _ = self.sysop("bans", env=env)
        self.assertEqual([line.split(b"\t")[0] for line in out.splitlines()], [b"!900555^", b"900^", b"666~",
                                                                               b"5550101234"])

    def test_the_bbs_user_who_may_not_write_roots_list_is_told_who_must_mend_it(self):
        os.chmod(self.folder, 0o755)
        self.put("DGLIST.DAT", ANN, 0o644)
        status, report = self.doctor(user=ATTACKER)
        self.assertEqual(status, 1, report)
        found = self.findings(report)
        self.assertEqual(len(found), 1, report)
        problem, mend = found[0]
        self.assertEqual(problem, "DGLIST.DAT: this user (nobody) may not write the list (mode 0644, root's): "
                                  "every add fails")
        self.assertEqual(mend, "sudo chown nobody DGLIST.DAT")

    def test_settings_that_point_nowhere(self):
        os.chmod(self.folder, 0o755)
        self.put("DGLIST.DAT", ANN, 0o644)
        cases = [
            ({"DIALGUARD_LIST": os.path.join(self.root, "missing", "DGLIST.DAT")},
             "its folder " + os.path.join(self.root, "missing") + " does not exist", "mkdir -p "),
            ({"DIALGUARD_LIST": self.path("users.csv")}, "this is not a phone list: record 1's number is "
             "'number,rea' (23 characters, 10 expected)", "export DIALGUARD_LIST="),
            ({"DIALGUARD_BANS": self.path("nobans.txt")}, "it names " + self.path("nobans.txt") + ", which does "
             "not exist", "unset DIALGUARD_BANS"),
            ({"DIALGUARD_LOG": self.path("DGLIST.DAT")}, "the change log is the list itself",
             "export DIALGUARD_LOG="),
            ({"DIALGUARD_PRINTER": "|no-such-printer-command -x"}, "there is no command 'no-such-printer-command'",
             "export DIALGUARD_PRINTER="),
            ({"DIALGUARD_PRINTER_TIMEOUT": "0"}, "not a number of seconds above 0",
             "export DIALGUARD_PRINTER_TIMEOUT=20"),
            ({"DIALGUARD_IDLE_MINUTES": "ten"}, "not a number of minutes", "export DIALGUARD_IDLE_MINUTES=10"),
            ({"TERM": "dumb"}, "cannot move the cursor", "export TERM=xterm"),
            ({"TERM": "no-such-terminal"}, "is not known to terminfo", "export TERM=xterm"),
        ]
        self.put("users.csv", b"number,real_name,handle\r\n5550101234,Ann Lee,Quill\r\n")
        for env, problem, mend in cases:
            with self.subTest(env=env):
                status, report = self.doctor(env=env)
                self.assertEqual(status, 1, report)
                found = self.findings(report)
                self.assertEqual(len(found), 1, report)
                self.assertIn(problem, found[0][0])
                self.assertTrue(found[0][1].startswith(mend), found[0][1])

    def test_names_and_settings_from_outside_cannot_drive_the_terminal(self):
        os.chmod(self.folder, 0o755)
        self.put("DGLIST.DAT", ANN, 0o644)
        status, report = self.doctor(env={"DIALGUARD_PRINTER": "|\x1b]0;owned\x07lp"})
        self.assertEqual(status, 1, report)
        self.assertNotIn("\x1b", report)
        self.assertIn("there is no command '\\x1b]0;owned\\x07lp'", report)

    def test_a_drop_file_without_a_phone_number(self):
        os.chmod(self.folder, 0o755)
        self.put("DGLIST.DAT", ANN, 0o644)
        lines = [""] * 52
        lines[9] = "ANN LEE"
        lines[11] = "123-456-7890"
        lines[12] = "123-456-7890"
        self.put("DOOR.SYS", ("\r\n".join(lines) + "\r\n").encode())
        status, report = self.doctor("--drop-file", "DOOR.SYS")
        self.assertEqual(status, 1, report)
        found = self.findings(report)
        self.assertEqual(len(found), 1, report)
        self.assertTrue(found[0][0].startswith("DOOR.SYS: "), found[0][0])
        self.assertIn("line 12", found[0][0])
        lines[11] = "555-010-1234"
        self.put("DOOR.SYS", ("\r\n".join(lines) + "\r\n").encode())
        status, report = self.doctor("--drop-file", "DOOR.SYS")
        self.assertEqual(status, 0, report)
        self.assertIn("the caller's number 5550101234 (DOOR.SYS line 12)", report)


class DoctorOnATerminal(unittest.TestCase):
    """doctor typed at a terminal, in tmux: the terminal's size is read."""

    def doctor_at(self, rows, columns):
        folder = tempfile.mkdtemp(prefix="dialguard-doctor-")
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(folder, "DGLIST.DAT"), "wb") as f:
            f.write(ANN)
        command = os.path.join(folder, "doctor.sh")
        with open(command, "w") as f:
            f.write(f"#!/bin/sh\nexec {HostileGround.BINARY} doctor\n")
        os.chmod(command, 0o755)
        env = {"DIALGUARD_PRINTER": os.path.join(folder, "listings.txt"), "DIALGUARD_LOG": "", "DIALGUARD_LIST": "",
               "DIALGUARD_BANS": ""}
        with DialguardSession(command, rows=rows, columns=columns, workdir=folder, env=env) as session:
            return session.wait_for("[exit ").flat_text()

    def test_a_terminal_under_80_by_24_is_a_finding_and_one_large_enough_is_not(self):
        small = self.doctor_at(30, 70)
        self.assertIn("terminal    xterm-256color, 70 x 30", small)
        self.assertIn("the terminal: it is 70 x 30; the full screen needs 80 x 24", small)
        self.assertIn("[exit 1]", small)
        large = self.doctor_at(25, 80)
        self.assertIn("terminal    xterm-256color, 80 x 25", large)
        self.assertIn("nothing to mend", large)
        self.assertIn("[exit 0]", large)


class DoctorOnTheDefaultPrintQueue(DefaultQueueCase, HostileGround):
    """DIALGUARD_PRINTER unset: the print server of the test's own is asked
    for its default queue, as View's listing asks it."""

    def setUp(self):
        if self.cups.why_unavailable:
            self.skipTest("CUPS cannot be started here: " + self.cups.why_unavailable)
        super().setUp()
        os.chmod(self.folder, 0o755)
        self.put("DGLIST.DAT", ANN, 0o644)
        self.make_default_queue()
        self.addCleanup(self.cups.run, "lpadmin", "-x", "listing", check=False)
        self.env = dict(self.cups.client_env(), DIALGUARD_PRINTER="", TERM="xterm", DIALGUARD_LOG="",
                        DIALGUARD_LIST="", DIALGUARD_BANS="")

    def doctor(self):
        status, out, err = self.sysop("doctor", env=self.env)
        self.assertEqual(err, "")
        return status, out.decode()

    def test_a_queue_that_takes_jobs_needs_nothing(self):
        status, report = self.doctor()
        self.assertEqual(status, 0, report)
        self.assertIn("printer     the default print queue, listing\n", report)

    def test_a_stopped_or_refusing_queue_is_mended_by_the_command_given(self):
        for command in ("cupsdisable", "cupsreject"):
            with self.subTest(command=command):
                self.cups.run(command, "listing")
                status, report = self.doctor()
                self.assertEqual(status, 1, report)
                self.assertIn("the default print queue listing: it is stopped or refuses jobs: View's listings "
                              "to the printer fail\n  mend: cupsenable listing && cupsaccept listing\n", report)
                self.cups.run("/bin/sh", "-c", "cupsenable listing && cupsaccept listing")
                self.assertEqual(self.doctor()[0], 0)

    def test_no_default_queue(self):
        self.cups.run("lpadmin", "-x", "listing")
        status, report = self.doctor()
        self.assertEqual(status, 1, report)
        self.assertIn("has no default print queue: View's listings to the printer fail\n"
                      "  mend: sudo lpadmin -d QUEUE\n", report)


if __name__ == "__main__":
    HostileGround.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
