"""A squatter cannot stop the board: names planted by nobody (a real second
user) before the first writer — DGLIST.LCK, DGBANS.LCK, DGLIST.BAD, as a
file of theirs, a link, a named pipe or a folder — are put aside by root
for files of its own, every writer then agreeing on one lock; a writer that
may not put them aside (the list's owner, in a sticky folder of root's) is
told whose the file is and the one command that mends it.

Run (as root): python3 tests/e2e/test_squatted_names.py path/to/dialguard
"""

import os
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import read_records, record_bytes  # noqa: E402
import hostile_ground  # noqa: E402
from hostile_ground import HostileGround  # noqa: E402

ANN = record_bytes("5550101234", "Ann Lee", "Quill")
BBS_USER = 1  # daemon: the list's owner, who may write it but not the folder's other names

PLANTS = {
    "a file of theirs": "printf '' > {name}; chmod 666 {name}",
    "a link to a file": "ln -s DGLIST.DAT {name}",
    "a dangling link": "ln -s nowhere {name}",
    "a named pipe": "mkfifo -m 666 {name}",
    "a folder": "mkdir {name} && touch {name}/inside",
}


def setUpModule():
    hostile_ground.lower_protections()


def tearDownModule():
    hostile_ground.restore_protections()


class SquattedNames(HostileGround):
    def setUp(self):
        super().setUp()
        self.list_path = self.put("DGLIST.DAT", ANN)

    def assert_fresh_lock_of(self, name, owner):
        info = os.lstat(self.path(name))
        self.assertTrue(stat.S_ISREG(info.st_mode), name)
        self.assertEqual((info.st_uid, info.st_nlink, info.st_mode & 0o7777), (owner, 1, 0o600))

    def assert_only(self, *names):
        self.assertEqual(sorted(n for n in os.listdir(self.folder) if not n.startswith(".")), sorted(names))

    def test_root_puts_a_planted_list_lock_aside_and_every_command_works(self):
        commands = (["add", "5550109876", "Bo Tran", "Kite"], ["edit", "5550109876", "--handle", "Wren"],
                    ["remove", "5550109876"])
        for what, plant in PLANTS.items():
            for args in commands:
                with self.subTest(plant=what, command=args[0]):
                    self.put("DGLIST.DAT", ANN + (b"" if args[0] == "add" else record_bytes(
                        "5550109876", "Bo Tran", "Kite")))
                    self.attacker_does(plant.format(name="DGLIST.LCK"))
                    status, _, err = self.sysop(*args)
                    self.assertEqual(status, 0, err)
                    self.assert_fresh_lock_of("DGLIST.LCK", 0)
                    self.assertEqual(self.bytes_of("DGLIST.DAT")[:len(ANN)], ANN)
                    self.assert_only("DGLIST.DAT", "DGLIST.LCK")
                    os.remove(self.path("DGLIST.LCK"))
            leftovers = [n for n in os.listdir(self.folder) if n.startswith(".")]
            if what == "a folder":  # the attacker's folder, with their file in it, stays under a hidden name
                self.assertTrue(all(os.stat(self.path(n)).st_uid == hostile_ground.ATTACKER for n in leftovers))
                for n in leftovers:
                    subprocess.run(["rm", "-rf", self.path(n)], check=True)
            else:
                self.assertEqual(leftovers, [])

    def test_root_puts_a_planted_ban_lock_aside(self):
        for what, plant in PLANTS.items():
            with self.subTest(plant=what):
                self.put("DGBANS.DAT", b"900^\r\n")
                self.attacker_does(plant.format(name="DGBANS.LCK"))
                status, _, err = self.sysop("ban", "976^", "--reason", "premium")
                self.assertEqual(status, 0, err)
                self.assert_fresh_lock_of("DGBANS.LCK", 0)
                self.assertEqual(self.bytes_of("DGBANS.DAT").count(b"976^"), 1)
                status, _, err = self.sysop("unban", "976^")
                self.assertEqual(status, 0, err)
                for n in os.listdir(self.folder):
                    if n.startswith("."):
                        subprocess.run(["rm", "-rf", self.path(n)], check=True)
                os.remove(self.path("DGBANS.LCK"))

    def test_writers_racing_past_a_planted_lock_agree_on_one_lock(self):
        for what, plant in PLANTS.items():
            with self.subTest(plant=what):
                self.put("DGLIST.DAT", ANN)
                self.attacker_does(plant.format(name="DGLIST.LCK"))
                numbers = ["55502%05d" % n for n in range(12)]
                writers = [subprocess.Popen([self.BINARY, "add", number, "Racer " + number, "Fast"], cwd=self.folder,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE) for number in numbers]
                for writer in writers:
                    _, err = writer.communicate(timeout=60)
                    self.assertEqual(writer.returncode, 0, err)
                records = read_records(self.bytes_of("DGLIST.DAT"))
                self.assertEqual(sorted(r[0] for r in records[1:]), sorted(n.encode() for n in numbers))
                self.assert_fresh_lock_of("DGLIST.LCK", 0)
                for n in os.listdir(self.folder):
                    if n.startswith("."):
                        subprocess.run(["rm", "-rf", self.path(n)], check=True)
                os.remove(self.path("DGLIST.LCK"))

    def test_a_writer_that_may_not_put_it_aside_is_told_whose_it_is_and_how_to_mend_it(self):
        os.chown(self.list_path, BBS_USER, BBS_USER)
        for what, plant in PLANTS.items():
            with self.subTest(plant=what):
                self.attacker_does(plant.format(name="DGLIST.LCK"))
                planted = os.lstat(self.path("DGLIST.LCK"))
                status, _, err = self.sysop("add", "5550109876", "Bo Tran", "Kite", user=BBS_USER)
                self.assertEqual(status, 2, err)
                command = ("rm -r -- " if what == "a folder" else "rm -- ") + self.path("DGLIST.LCK")
                self.assertEqual(err, "dialguard: DGLIST.LCK: Made by nobody, Who May Not Write the List "
                                      f"(error 75); to mend it: {command}, as root\n")
                self.assertEqual(os.lstat(self.path("DGLIST.LCK")).st_ino, planted.st_ino)
                self.assertEqual(self.bytes_of("DGLIST.DAT"), ANN)
                # The one command, run as it says, mends it.
                subprocess.run(command.split(" "), check=True)
                status, _, err = self.sysop("add", "5550109876", "Bo Tran", "Kite", user=BBS_USER)
                self.assertEqual(status, 0, err)
                self.assert_fresh_lock_of("DGLIST.LCK", BBS_USER)
                status, _, err = self.sysop("remove", "5550109876", user=BBS_USER)
                self.assertEqual(status, 0, err)
                os.remove(self.path("DGLIST.LCK"))


if __name__ == "__main__":
    HostileGround.BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
