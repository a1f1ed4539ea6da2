"""The list's folder as hostile ground: another local user (nobody, a real
second process) who may write the folder plants names before the sysop's
commands run as root, or holds locks, and nothing of theirs redirects a
write, takes a root file, or stops the board.

The folder is world-writable and sticky, as a shared drop folder is, with
fs.protected_symlinks and fs.protected_regular turned off for the run
(where this process may; restored after), so that only the program's own
care stands between the planted names and root.

Run (as root): python3 tests/e2e/test_hostile_folder.py path/to/dialguard
"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import read_records, record_bytes  # noqa: E402
import hostile_ground  # noqa: E402

BINARY = None
ANN = record_bytes("5550101234", "Ann Lee", "Quill")
BO = record_bytes("5550109876", "Bo Tran", "Kite")
SECRET = b"root only\n"


def setUpModule():
    hostile_ground.lower_protections()


def tearDownModule():
    hostile_ground.restore_protections()


@unittest.skipUnless(os.geteuid() == 0, "needs root to act as the sysop and nobody as the attacker")
class HostileFolder(hostile_ground.Attacker, unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="dialguard-hostile-")
        self.addCleanup(shutil.rmtree, self.root, True)
        os.chmod(self.root, 0o755)
        self.folder = os.path.join(self.root, "bbs")
        os.mkdir(self.folder)
        os.chmod(self.folder, 0o1777)
        self.secret = os.path.join(self.root, "secret")
        with open(self.secret, "wb") as f:
            f.write(SECRET)
        os.chmod(self.secret, 0o600)
        self.list_path = self.put("DGLIST.DAT", ANN + BO, 0o644)

    def put(self, name, data, mode):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        return path

    def sysop(self, *args, env=None):
        done = subprocess.run([BINARY] + list(args), cwd=self.folder, capture_output=True, timeout=60,
                              env=dict(os.environ, **(env or {})))
        return done.returncode, done.stdout, done.stderr.decode("latin-1")


    def assert_secret_untouched(self):
        info = os.stat(self.secret)
        self.assertEqual((info.st_uid, info.st_mode & 0o7777), (0, 0o600))
        with open(self.secret, "rb") as f:
            self.assertEqual(f.read(), SECRET)

    def list_bytes(self):
        with open(self.list_path, "rb") as f:
            return f.read()

    REWRITES = (["remove", "5550109876"], ["edit", "5550101234", "--handle", "Wren"])

    def test_a_planted_temporary_name_redirects_no_rewrite(self):
        plants = {
            "a link to root's file": f"ln -s {self.secret} DGLIST.DAT.tmp",
            "a file of the attacker's": "printf planted > DGLIST.DAT.tmp",
            "a folder": "mkdir DGLIST.DAT.tmp",
            "a named pipe": "mkfifo DGLIST.DAT.tmp",
        }
        for what, plant in plants.items():
            for args in self.REWRITES:
                with self.subTest(plant=what, args=args[0]):
                    self.put("DGLIST.DAT", ANN + BO, 0o644)
                    self.attacker_does(plant)
                    planted = os.lstat(os.path.join(self.folder, "DGLIST.DAT.tmp"))
                    status, _, err = self.sysop(*args)
                    self.assertEqual(status, 0, err)
                    self.assertFalse(os.path.islink(self.list_path))
                    info = os.stat(self.list_path)
                    self.assertEqual((info.st_uid, info.st_mode & 0o7777), (0, 0o644))
                    self.assertEqual(len(read_records(self.list_bytes())), 2 if args[0] == "edit" else 1)
                    self.assert_secret_untouched()
                    after = os.lstat(os.path.join(self.folder, "DGLIST.DAT.tmp"))
                    self.assertEqual((after.st_ino, after.st_mode, after.st_uid),
                                     (planted.st_ino, planted.st_mode, planted.st_uid), "left alone")
                    subprocess.run(["rm", "-rf", os.path.join(self.folder, "DGLIST.DAT.tmp")], check=True)

    def test_an_open_planted_temporary_file_sees_nothing_of_the_list(self):
        # The attacker holds their file open, ready to read what root writes
        # into it and to write records into the live list through it.
        self.put("DGLIST.DAT", ANN + BO, 0o600)
        watcher = self.attacker("printf '' > DGLIST.DAT.tmp; exec 3<DGLIST.DAT.tmp; sleep 5; cat <&3")
        time.sleep(0.5)
        self.assertEqual(self.sysop("remove", "5550109876")[0], 0)
        out, _ = watcher.communicate(timeout=30)
        self.assertEqual(out, b"")
        self.assertEqual(self.list_bytes(), ANN)
        self.assertEqual(os.stat(self.list_path).st_mode & 0o7777, 0o600)

    def test_no_side_file_is_written_through_a_link_or_into_someone_elses_file(self):
        script = os.path.join(self.root, "nightly.sh")
        with open(script, "wb") as f:
            f.write(b"#!/bin/sh\necho nightly\n")
        plants = {
            "DGLIST.BAD a link": f"ln -s {script} DGLIST.BAD",
            "DGLIST.BAD the attacker's": "printf '' > DGLIST.BAD",
            "DGLIST.BAD a named pipe": "mkfifo -m 666 DGLIST.BAD",
            "DGLIST.BAD a folder": "mkdir DGLIST.BAD",
        }
        for what, plant in plants.items():
            with self.subTest(plant=what):
                # The attacker's partial record: their shell line, to be moved aside.
                self.put("DGLIST.DAT", ANN + b"5550107777\r\n;chmod u+s /bin/sh #", 0o666)
                self.attacker_does(plant)
                planted = os.lstat(os.path.join(self.folder, "DGLIST.BAD"))
                status, _, err = self.sysop("add", "5550105555", "Cy Dahl", "Owl")
                self.assertEqual(status, 0, err)
                with open(script, "rb") as f:
                    self.assertEqual(f.read(), b"#!/bin/sh\necho nightly\n")
                # The part went to a fresh name of root's, never the planted one.
                fresh = [n for n in os.listdir(self.folder) if n.startswith("DGLIST.BAD.")]
                self.assertEqual(len(fresh), 1, os.listdir(self.folder))
                self.assertIn("moved to " + fresh[0], err)
                self.assertEqual(os.stat(os.path.join(self.folder, fresh[0])).st_uid, 0)
                with open(os.path.join(self.folder, fresh[0]), "rb") as f:
                    self.assertIn(b"5550107777\r\n;chmod u+s /bin/sh #", f.read())
                after = os.lstat(os.path.join(self.folder, "DGLIST.BAD"))
                self.assertEqual((after.st_ino, after.st_size), (planted.st_ino, planted.st_size))
                self.assertEqual(self.list_bytes(), ANN + record_bytes("5550105555", "Cy Dahl", "Owl"))
                subprocess.run(["rm", "-rf", os.path.join(self.folder, "DGLIST.BAD")], check=True)
                os.remove(os.path.join(self.folder, fresh[0]))
        log = os.path.join(self.folder, "changes.log")
        self.attacker_does(f"ln -s {self.secret} changes.log")
        self.put("DGLIST.DAT", ANN, 0o644)
        status, _, err = self.sysop("add", "5550105555", "Cy Dahl", "Owl", env={"DIALGUARD_LOG": log})
        self.assertEqual(status, 0, err)
        self.assertIn("not logged", err)
        self.assert_secret_untouched()

    def test_a_reader_holds_nobody_up(self):
        # nobody may read the list, so may flock it; the lock is DGLIST.LCK's,
        # which only those who may write the list can open.
        self.put("DGLIST.DAT", ANN, 0o644)
        self.assertEqual(self.sysop("add", "5550109876", "Bo Tran", "Kite")[0], 0)
        lock = os.stat(os.path.join(self.folder, "DGLIST.LCK"))
        self.assertEqual(lock.st_mode & 0o7777, 0o600)
        holder = self.attacker("exec flock -x DGLIST.DAT sleep 30")
        self.addCleanup(lambda: holder.poll() is None and holder.kill())
        blocker = self.attacker("exec flock -x DGLIST.LCK sleep 30")
        self.addCleanup(lambda: blocker.poll() is None and blocker.kill())
        time.sleep(0.5)
        started = time.monotonic()
        self.assertEqual(self.sysop("check", "-q", "5550109876")[0], 0)
        self.assertEqual(self.sysop("add", "5550105555", "Cy Dahl", "Owl")[0], 0)
        self.assertEqual(self.sysop("remove", "5550105555")[0], 0)
        self.assertLess(time.monotonic() - started, 4, "nobody's locks held the board up")
        # The attacker still reads the list, without its lock.
        self.assertIn(b"5550109876", self.attacker_does(f"'{BINARY}' check 5550109876"))

    def test_a_list_with_a_second_name_is_refused_by_the_rewriters(self):
        self.put("DGLIST.DAT", ANN + BO, 0o644)
        other = os.path.join(self.folder, "other-name.dat")
        os.link(self.list_path, other)
        for args in self.REWRITES:
            with self.subTest(args=args[0]):
                status, _, err = self.sysop(*args)
                self.assertEqual(status, 2)
                self.assertIn("2 names (hard links)", err)
                self.assertEqual(os.stat(self.list_path).st_ino, os.stat(other).st_ino)
                self.assertEqual(self.list_bytes(), ANN + BO)


class PathsThatNameTheList(unittest.TestCase):
    """A log or printer setting that is the list itself (by any name) is
    refused: lines written there would tear the list, or View would read
    its own output for ever."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dialguard-names-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        with open(os.path.join(self.folder, "DGLIST.DAT"), "wb") as f:
            f.write(ANN)
        os.symlink("DGLIST.DAT", os.path.join(self.folder, "changes.log"))

    def test_a_log_that_is_the_list_is_refused_and_the_list_stays_whole(self):
        os.link(os.path.join(self.folder, "DGLIST.DAT"), os.path.join(self.folder, "second-name.log"))
        expected = ANN
        for log in ("DGLIST.DAT", "changes.log", "second-name.log"):
            with self.subTest(log=log):
                number = "55501%05d" % len(expected)
                done = subprocess.run([BINARY, "add", number, "Bo Tran", "Kite"], cwd=self.folder,
                                      capture_output=True, timeout=30,
                                      env=dict(os.environ, DIALGUARD_LOG=os.path.join(self.folder, log)))
                self.assertEqual(done.returncode, 0)
                self.assertIn(b"Names the Phone List Itself (error 75); the change was made but not logged",
                              done.stderr)
                expected += record_bytes(number, "Bo Tran", "Kite")
                with open(os.path.join(self.folder, "DGLIST.DAT"), "rb") as f:
                    self.assertEqual(f.read(), expected)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
