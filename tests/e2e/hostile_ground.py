"""A list folder as hostile ground, for tests that act as root (the sysop)
beside nobody (a real second user, the attacker): a sticky world-writable
folder, as a shared drop folder is, with fs.protected_symlinks and
fs.protected_regular off while the module runs (where this process may),
so that only the program's own care stands between planted names and root.

Other test runs may want the same settings off at once: the runs that
want them are kept in a file beside a lock in the temporary folder, with
the values found before the first; the last run to end puts those back.
test_hostile_folder.py shares it."""

import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import run

ATTACKER = 65534  # nobody
PROTECTIONS = ("/proc/sys/fs/protected_symlinks", "/proc/sys/fs/protected_regular")
# Runs that want the protections off, and the values found before the first
# of them, kept across processes: the last run to end puts the values back.
_STATE = os.path.join(tempfile.gettempdir(), "dialguard-protections.json")
_STATE_LOCK = _STATE + ".lock"


def _alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def _with_state(change):
    with open(_STATE_LOCK, "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(_STATE) as f:
                state = json.load(f)
        except (OSError, ValueError):
            state = {"runs": [], "saved": {}}
        state["runs"] = [pid for pid in state["runs"] if _alive(pid)]
        change(state)
        with open(_STATE, "w") as f:
            json.dump(state, f)


def lower_protections():
    def lower(state):
        if not state["runs"]:
            state["saved"] = {}
            for path in PROTECTIONS:
                try:
                    with open(path) as f:
                        state["saved"][path] = f.read().strip()
                except OSError:
                    pass
        state["runs"].append(os.getpid())
        for path in PROTECTIONS:
            try:
                with open(path, "w") as f:
                    f.write("0")
            except OSError:
                pass  # a container may not let us: the kernel then guards the folder too
    _with_state(lower)


def restore_protections():
    def restore(state):
        state["runs"] = [pid for pid in state["runs"] if pid != os.getpid()]
        if state["runs"]:
            return  # another run still needs them off; the last one puts them back
        for path, value in state["saved"].items():
            try:
                with open(path, "w") as f:
                    f.write(value)
            except OSError:
                pass
        state["saved"] = {}
    _with_state(restore)


class Attacker:
    """A test case mixin: nobody, a real second user, acting in self.folder."""

    def attacker(self, script):
        """Runs a shell script as nobody in the folder; returns its process."""
        return subprocess.Popen(["/bin/sh", "-c", script], cwd=self.folder, user=ATTACKER, group=ATTACKER,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def attacker_does(self, script):
        process = self.attacker(script)
        out, err = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0, err)
        return out


@unittest.skipUnless(os.geteuid() == 0, "needs root to act as the sysop and nobody as the attacker")
class HostileGround(Attacker, unittest.TestCase):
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

