"""A list folder as hostile ground, for tests that act as root (the sysop)
beside nobody (a real second user, the attacker): a sticky world-writable
folder, as a shared drop folder is, with fs.protected_symlinks and
fs.protected_regular off while the module runs (where this process may),
so that only the program's own care stands between planted names and root.

Other test runs may toggle the same settings at once: each module saves
what it found and puts back only that, and a value another run already
changed is left as that run set it."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import run

ATTACKER = 65534  # nobody
PROTECTIONS = ("/proc/sys/fs/protected_symlinks", "/proc/sys/fs/protected_regular")
_saved = {}


def lower_protections():
    for path in PROTECTIONS:
        try:
            with open(path) as f:
                _saved[path] = f.read().strip()
            with open(path, "w") as f:
                f.write("0")
        except OSError:
            pass  # a container may not let us: the kernel then guards the folder too


def restore_protections():
    for path, value in _saved.items():
        try:
            with open(path) as f:
                still_ours = f.read().strip() == "0"
            if still_ours:
                with open(path, "w") as f:
                    f.write(value)
        except OSError:
            pass


@unittest.skipUnless(os.geteuid() == 0, "needs root to act as the sysop and nobody as the attacker")
class HostileGround(unittest.TestCase):
    BINARY = None

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="dialguard-ground-")
        self.addCleanup(shutil.rmtree, self.root, True)
        os.chmod(self.root, 0o755)
        self.folder = os.path.join(self.root, "bbs")
        os.mkdir(self.folder)
        os.chmod(self.folder, 0o1777)

    def path(self, name):
        return os.path.join(self.folder, name)

    def put(self, name, data, mode=0o644):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        return path

    def bytes_of(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def sysop(self, *args, env=None, stdout=None, user=None):
        """Runs dialguard in the folder (as root, or as user); returns
        (status, stdout bytes, stderr text)."""
        return run(self.BINARY, args, self.folder, env=env, user=user, stdout=stdout or subprocess.PIPE)

    def attacker(self, script):
        """Runs a shell script as nobody in the folder; returns its process."""
        return subprocess.Popen(["/bin/sh", "-c", script], cwd=self.folder, user=ATTACKER, group=ATTACKER,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def attacker_does(self, script):
        process = self.attacker(script)
        out, err = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0, err)
        return out
