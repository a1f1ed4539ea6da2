"""No copy of the list outlives the next write: a rewrite killed (by strace
fault injection) just before it renames its new file into place leaves
that copy under its hidden name, and the next writer of the same file,
holding its lock, removes it; a file of that pattern that is not such a
copy (nobody's, planted as a real second user) stays.

Run (as root): python3 tests/e2e/test_leftover_copies.py path/to/dialguard
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import read_records, record_bytes  # noqa: E402
import hostile_ground  # noqa: E402
from hostile_ground import HostileGround  # noqa: E402

ANN = record_bytes("5550101234", "Ann Lee", "Quill")
BO = record_bytes("5550109876", "Bo Tran", "Kite")
RENAMES = "rename,renameat,renameat2"


def setUpModule():
    hostile_ground.lower_protections()


def tearDownModule():
    hostile_ground.restore_protections()


@unittest.skipUnless(shutil.which("strace"), "needs strace to kill a rewrite at its rename")
class LeftoverCopies(HostileGround):
    def killed_at_rename(self, *args):
        done = subprocess.run(["strace", "-f", "-qq", "-e", f"trace={RENAMES}", "-e",
                               f"inject={RENAMES}:signal=KILL", self.BINARY] + list(args), cwd=self.folder,
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, -9, done.stderr)

    def copies_of(self, name):
        pattern = re.compile(r"^\." + re.escape(name) + r"\.[0-9a-f]{16}\.tmp$")
        return sorted(n for n in os.listdir(self.folder) if pattern.match(n))

    def test_the_next_writer_removes_the_copy_a_killed_rewrite_left(self):
        killed = (["remove", "5550109876"], ["edit", "5550109876", "--handle", "Wren"])
        next_writers = (["add", "5550105555", "Cy Dahl", "Owl"], ["remove", "5550101234"],
                        ["init", "--force", "--real-name", "Di", "--handle", "Moth", "5550107777"])
        for victim in killed:
            for writer in next_writers:
                with self.subTest(killed=victim[0], next=writer[0]):
                    self.put("DGLIST.DAT", ANN + BO)
                    self.killed_at_rename(*victim)
                    left = self.copies_of("DGLIST.DAT")
                    self.assertEqual(len(left), 1, os.listdir(self.folder))
                    self.assertEqual(len(read_records(self.bytes_of(left[0]))), 2 if victim[0] == "edit" else 1)
                    self.assertEqual(self.bytes_of("DGLIST.DAT"), ANN + BO, "the list as it was")
                    status, _, err = self.sysop(*writer)
                    self.assertEqual(status, 0, err)
                    self.assertEqual(self.copies_of("DGLIST.DAT"), [])
                    for name in os.listdir(self.folder):
                        if name.startswith("DGLIST.BAK"):
                            os.remove(self.path(name))

    def test_a_killed_ban_rewrite_leaves_nothing_past_the_next_ban(self):
        self.put("DGBANS.DAT", b"900^\r\n976^\r\n")
        self.killed_at_rename("unban", "976^")
        self.assertEqual(len(self.copies_of("DGBANS.DAT")), 1)
        status, _, err = self.sysop("ban", "555^")
        self.assertEqual(status, 0, err)
        self.assertEqual(self.copies_of("DGBANS.DAT"), [])

    def test_a_planted_file_of_the_pattern_is_left_alone(self):
        self.put("DGLIST.DAT", ANN + BO)
        planted = ".DGLIST.DAT.0123456789abcdef.tmp"
        self.attacker_does(f"printf 'theirs' > {planted}; ln -s DGLIST.DAT .DGLIST.DAT.fedcba9876543210.tmp")
        status, _, err = self.sysop("add", "5550105555", "Cy Dahl", "Owl")
        self.assertEqual(status, 0, err)
        self.assertEqual(self.copies_of("DGLIST.DAT"), sorted([planted, ".DGLIST.DAT.fedcba9876543210.tmp"]))
        self.assertEqual(self.bytes_of(planted), b"theirs")


if __name__ == "__main__":
    HostileGround.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
