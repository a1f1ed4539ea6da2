"""A full disk, as a sysop meets it: every failure names the file it was
writing (a rewrite's new file has no name of its own yet: the list's), and
the list stays as it was. A small tmpfs stands for the disk.

Run (as root): python3 tests/e2e/test_full_disk.py path/to/dialguard
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY = None


def records(count):
    return b"".join(b"55501%05d\r\nCaller %d\r\nHandle\r\n" % (n, n) for n in range(count))


@unittest.skipUnless(os.geteuid() == 0, "needs root to mount a small disk")
class FullDisk(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dialguard-full-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", self.folder],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs here: " + mounted.stderr.decode())
        self.addCleanup(subprocess.run, ["umount", self.folder])
        self.list_bytes = records(1200)
        with open(os.path.join(self.folder, "DGLIST.DAT"), "wb") as f:
            f.write(self.list_bytes)
        filler = os.open(os.path.join(self.folder, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(filler, b"\0" * 512):
                pass
        except OSError:
            pass  # full
        os.close(filler)

    def test_every_failure_names_its_file_and_the_list_stays(self):
        # init --force copies the old list to DGLIST.BAK first: that is what fails.
        for args, file in ((["remove", "5550100001"], "DGLIST.DAT"),
                           (["edit", "5550100002", "--handle", "Wren"], "DGLIST.DAT"),
                           (["init", "--force", "--real-name", "Di", "--handle", "Moth", "5550107777"], "DGLIST.BAK")):
            with self.subTest(args=args[0]):
                done = subprocess.run([BINARY] + args, cwd=self.folder, capture_output=True, timeout=60)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.decode(),
                                 f"dialguard: {file}: No space left on device (error 61): nothing was changed\n")
                with open(os.path.join(self.folder, "DGLIST.DAT"), "rb") as f:
                    self.assertEqual(f.read(), self.list_bytes)
        done = subprocess.run([BINARY, "export", "--format", "xlsx", "-o", "out.xlsx"], cwd=self.folder,
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"dialguard: out.xlsx: No space left on device (error 61)", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "out.xlsx")))


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
