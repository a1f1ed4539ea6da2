"""Every file the command line writes by name (export --format xlsx -o,
import --rejects) as root beside a hostile second user: nothing that stands
at the name is written through or replaced unless it is a file of one name
of the sysop's own, and standard output takes the whole output or none.

Run (as root): python3 tests/e2e/test_guarded_outputs.py path/to/dialguard
"""

import os
import pty
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import record_bytes  # noqa: E402
import hostile_ground  # noqa: E402
from hostile_ground import HostileGround  # noqa: E402

ANN = record_bytes("5550101234", "Ann Lee", "Quill")
BO = record_bytes("5550109876", "Bo Tran", "Kite")
SECRET = b"root only\n"
REJECTS_IN = b"number,real_name,handle\r\n5550107777,Cy Dahl,Owl\r\n55501,Di,Wren\r\n"


def put_back_dev_stdout():
    """The system's /dev/stdout as it was, should a broken build replace it."""
    if not os.path.islink("/dev/stdout"):
        os.remove("/dev/stdout")
        os.symlink("/proc/self/fd/1", "/dev/stdout")


def setUpModule():
    hostile_ground.lower_protections()


def tearDownModule():
    hostile_ground.restore_protections()


class GuardedOutputs(HostileGround):
    def setUp(self):
        super().setUp()
        self.list_path = self.put("DGLIST.DAT", ANN + BO)
        self.secret = os.path.join(self.root, "secret")
        with open(self.secret, "wb") as f:
            f.write(SECRET)
        os.chmod(self.secret, 0o600)

    def assert_secret_untouched(self):
        info = os.stat(self.secret)
        self.assertEqual((info.st_uid, info.st_mode & 0o7777, info.st_nlink), (0, 0o600, 1))
        with open(self.secret, "rb") as f:
            self.assertEqual(f.read(), SECRET)

    def outputs(self, name):
        """The two outputs by name: an xlsx export, and an import's rejects."""
        self.put("in.csv", REJECTS_IN)
        return {
            "export": lambda: self.sysop("export", "--format", "xlsx", "-o", name),
            "rejects": lambda: self.sysop("import", "--rejects", name, "in.csv"),
        }

    def test_planted_and_special_names_are_refused_and_stay_as_they_were(self):
        plants = {
            "link.out": (f"ln -s {self.secret} link.out", "is a symbolic link"),
            "dangling.out": ("ln -s nowhere/at/all dangling.out", "is a symbolic link"),
            "fifo.out": ("mkfifo fifo.out", "is a named pipe"),
            "dir.out": ("mkdir dir.out", "is a folder"),
            "theirs.out": ("printf theirs > theirs.out", "is nobody's"),
        }
        for name, (plant, reason) in plants.items():
            self.attacker_does(plant)
            before = os.lstat(self.path(name))
            for what, output in self.outputs(name).items():
                with self.subTest(name=name, output=what):
                    status, _, err = output()
                    self.assertEqual(status, 2, err)
                    self.assertIn(f"dialguard: {name}: {reason}", err)
                    after = os.lstat(self.path(name))
                    self.assertEqual((after.st_ino, after.st_mode, after.st_uid, after.st_mtime_ns),
                                     (before.st_ino, before.st_mode, before.st_uid, before.st_mtime_ns))
                    self.assert_secret_untouched()
        # A device node and a second name of root's own file, made by root.
        os.mknod(self.path("null"), stat.S_IFCHR | 0o666, os.makedev(1, 3))
        os.link(self.secret, self.path("second-name"))
        for name, reason in {"null": "is a device", "second-name": "has 2 names (hard links)"}.items():
            for what, output in self.outputs(name).items():
                with self.subTest(name=name, output=what):
                    status, _, err = output()
                    self.assertEqual(status, 2, err)
                    self.assertIn(f"dialguard: {name}: {reason}", err)
        self.assertTrue(stat.S_ISCHR(os.lstat(self.path("null")).st_mode))
        os.remove(self.path("second-name"))
        self.assert_secret_untouched()

    def test_the_list_its_lock_the_bans_and_the_log_are_never_an_output(self):
        self.assertEqual(self.sysop("add", "5550105555", "Cy Dahl", "Owl")[0], 0)  # makes DGLIST.LCK
        self.put("DGBANS.DAT", b"900^\r\n")
        self.put("changes.log", b"")
        os.link(self.list_path, os.path.join(self.root, "list-elsewhere"))
        env = {"DIALGUARD_LOG": self.path("changes.log")}
        kept = {name: (os.stat(self.path(name)).st_ino, self.bytes_of(name))
                for name in ("DGLIST.DAT", "DGLIST.LCK", "DGBANS.DAT", "changes.log")}
        for name, what in {"DGLIST.DAT": "the list", "DGLIST.LCK": "the list's lock file",
                           "DGBANS.DAT": "the ban file", "changes.log": "the change log"}.items():
            for args in (["export", "--format", "xlsx", "-o", name], ["import", "--rejects", name, "in.csv"]):
                with self.subTest(name=name, args=args[0]):
                    self.put("in.csv", REJECTS_IN)
                    status, _, err = self.sysop(*args, env=env)
                    self.assertEqual(status, 2, err)
                    self.assertIn(f"dialguard: {name}: is {what}", err)
        for name, (inode, data) in kept.items():
            self.assertEqual((os.stat(self.path(name)).st_ino, self.bytes_of(name)), (inode, data), name)
        # Standard output that is the list (appended to) takes nothing either.
        with open(self.list_path, "ab") as list_file:
            status, _, err = self.sysop("export", "--format", "xlsx", "-o", "-", stdout=list_file)
        self.assertEqual(status, 2)
        self.assertIn("standard output: is the list", err)
        self.assertEqual(self.bytes_of("DGLIST.DAT"), kept["DGLIST.DAT"][1])

    def test_an_earlier_output_of_ours_is_replaced_by_a_new_file_whole(self):
        for what, output in self.outputs("out.file").items():
            with self.subTest(output=what):
                self.put("out.file", b"an earlier run's output")
                reader = open(self.path("out.file"), "rb")  # one who had it open keeps the old bytes
                self.addCleanup(reader.close)
                before = os.stat(self.path("out.file")).st_ino
                status, _, err = output()
                self.assertIn(status, (0, 2) if what == "rejects" else (0,), err)
                self.assertNotEqual(os.stat(self.path("out.file")).st_ino, before)
                self.assertEqual(reader.read(), b"an earlier run's output")
                data = self.bytes_of("out.file")
                self.assertTrue(data.startswith(b"PK" if what == "export" else b"problem,"), data[:40])
        leftovers = [n for n in os.listdir(self.folder) if n.startswith(".") or "xlsx-" in n]
        self.assertEqual(leftovers, [])

    def test_standard_output_takes_the_whole_output_where_it_is_no_terminal(self):
        self.addCleanup(put_back_dev_stdout)
        for name in ("-", "/dev/stdout"):
            with self.subTest(name=name, to="pipe"):
                status, out, err = self.sysop("export", "--format", "xlsx", "-o", name)
                self.assertEqual(status, 0, err)
                self.assertEqual(out[:2], b"PK")
                self.assertTrue(os.path.islink("/dev/stdout"))
                self.assertFalse(os.path.exists(self.path("-")))
            with self.subTest(name=name, to="file"):
                with open(self.path("redirected.xlsx"), "wb") as redirected:
                    status, _, err = self.sysop("export", "--format", "xlsx", "-o", name, stdout=redirected)
                self.assertEqual(status, 0, err)
                self.assertEqual(self.bytes_of("redirected.xlsx")[:2], b"PK")
            with self.subTest(name=name, to="terminal"):
                leader, follower = pty.openpty()
                done = subprocess.run([self.BINARY, "export", "--format", "xlsx", "-o", name], cwd=self.folder,
                                      stdout=follower, stderr=subprocess.PIPE, timeout=60)
                os.close(follower)
                os.set_blocking(leader, False)
                try:
                    shown = os.read(leader, 4096)
                except OSError:
                    shown = b""
                os.close(leader)
                self.assertEqual(done.returncode, 2)
                self.assertIn(b"standard output is a terminal", done.stderr)
                self.assertNotIn(b"PK", shown)
        self.put("in.csv", REJECTS_IN)
        status, out, err = self.sysop("import", "--skip-bad", "--rejects", "/dev/stdout", "in.csv")
        self.assertEqual(status, 1, err)
        self.assertEqual(out, b"problem,number,real_name,handle\r\n"
                              b"\"line 3, column 1: the number must be 10 characters, not 5\",55501,Di,Wren\r\n")


if __name__ == "__main__":
    HostileGround.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
