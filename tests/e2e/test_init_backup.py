"""Init in a real terminal keeps what it replaces: at Y the list becomes an
empty one in one rename and the old one is kept in DGLIST.BAK (so a Q at
the number, a hang-up, or a Y pressed by mistake, can be undone), and a read-only list is not replaced at all (error 75 through the
trap, the list as it was).

Run: python3 tests/e2e/test_init_backup.py path/to/dialguard
"""

import os
import shutil
import signal
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_init_and_errors import ANN, BO, LIST_NAME, InitDialogueTestCase, list_spellings  # noqa: E402
import test_init_and_errors  # noqa: E402
from harness import DialguardSession, main_screen_shown  # noqa: E402

BINARY = None


class Backup(InitDialogueTestCase):
    def test_a_hang_up_after_yes_leaves_an_empty_list_and_the_backup(self):
        session = self.started(BO)
        self.start_init(session)
        session.type("y")
        session.wait_for(lambda s: s.row_trimmed(12).startswith("Sysop Name"))
        session.signal(signal.SIGHUP)
        session.wait_exit()
        self.assertEqual(list_spellings(self.workdir), [LIST_NAME])
        self.assertEqual(self.list_bytes(), b"")
        with open(self.path("DGLIST.BAK"), "rb") as f:
            self.assertEqual(f.read(), BO)

    def test_a_completed_init_replaces_an_older_backup(self):
        session = self.started(BO)
        with open(self.path("DGLIST.BAK"), "wb") as f:
            f.write(b"older\r\n")
        self.init_up_to_the_write(session, "Ann Lee", "Quill", "5550101234")
        session.wait_for("Initialization Complete")
        self.assertEqual(self.list_bytes(), ANN)
        with open(self.path("DGLIST.BAK"), "rb") as f:
            self.assertEqual(f.read(), BO)


    def test_a_folder_at_the_backup_name_keeps_the_list_with_error_75(self):
        session = self.started(BO)
        os.mkdir(self.path("DGLIST.BAK"))
        self.start_init(session)
        session.type("y")
        screen = session.wait_for("ERROR - Path/File Access")
        self.assertEqual(screen.row_trimmed(24).strip(), "[R]etry or [A]bort")
        session.type("a")
        session.wait_for(main_screen_shown)
        session.type(".q")
        session.enter()
        self.assertEqual(self.list_bytes(), BO)
        self.assertTrue(os.path.isdir(self.path("DGLIST.BAK")))


class ReadOnlyList(InitDialogueTestCase):
    """Root may write any file, so as root the program runs as nobody."""

    def test_a_read_only_list_is_kept_with_error_75(self):
        program = BINARY
        folder = tempfile.mkdtemp(prefix="dialguard-ro-")
        self.addCleanup(shutil.rmtree, folder, True)
        if os.geteuid() == 0:
            if shutil.which("setpriv") is None:
                self.skipTest("running as root without setpriv to drop to another user")
            program = os.path.join(folder, "as-nobody.sh")
            with open(program, "w") as f:
                f.write(f"#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups {BINARY} \"$@\"\n")
            os.chmod(program, 0o755)
            os.chmod(folder, 0o755)
        workdir = os.path.join(folder, "work")
        os.makedirs(workdir)
        os.chmod(workdir, 0o777)  # a folder the program may write: only the list is protected
        session = DialguardSession(program, workdir=workdir)
        self.addCleanup(session.close)
        self.workdir = workdir
        with open(self.path(), "wb") as f:
            f.write(BO)
        os.chmod(self.path(), stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
        session.start()
        session.wait_for(main_screen_shown)
        self.start_init(session)
        session.type("y")
        screen = session.wait_for("ERROR - Path/File Access")
        # The text only: as another user the program may not read the
        # harness's own terminfo, so its colours are not the point here.
        self.assertEqual(screen.row_trimmed(23).strip(), "ERROR - Path/File Access")
        self.assertEqual(screen.row_trimmed(24).strip(), "[R]etry or [A]bort")
        session.type("a")
        session.wait_for(main_screen_shown)
        self.assertEqual(self.list_bytes(), BO)
        self.assertEqual(sorted(os.listdir(workdir)), [LIST_NAME])


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    test_init_and_errors.BINARY = BINARY
    unittest.main()
