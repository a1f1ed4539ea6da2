"""Helpers for the command-line end-to-end tests: a scratch folder, phone
list bytes, running the real binary, reading a list back record by record.
"""

import fcntl
import os
import pty
import pwd
import shutil
import subprocess
import tempfile


def record_bytes(number, real_name, handle):
    return f"{number}\r\n{real_name}\r\n{handle}\r\n".encode("latin-1")


def read_records(data):
    """The records of list bytes written by the system (unquoted or quoted
    fields, CR LF line ends); raises ValueError on a torn record."""
    lines = data.split(b"\r\n")
    if lines[-1] != b"":
        raise ValueError(f"the list does not end with a whole line: {lines[-1][:40]!r}")
    lines = lines[:-1]
    if len(lines) % 3 != 0:
        raise ValueError(f"{len(lines)} lines are not whole records")
    return [tuple(lines[i:i + 3]) for i in range(0, len(lines), 3)]


def lock_file_of(list_path):
    """DGLIST.LCK beside DGLIST.DAT: the file whose lock is the list's."""
    stem, extension = os.path.splitext(list_path)
    return stem + (".lck" if extension and extension == extension.lower() else ".LCK")


def hold_list_lock(list_path, mode=fcntl.LOCK_EX):
    """Takes the list's lock as another writer would (on its lock file,
    made if missing); returns the open file, which holds it until closed."""
    handle = open(os.open(lock_file_of(list_path), os.O_RDWR | os.O_CREAT, 0o660), "rb")
    fcntl.flock(handle, mode)
    return handle


def holder_note(list_name="DGLIST.LCK"):
    """What error 24 adds when this process holds the lock."""
    return f"({list_name} is {pwd.getpwuid(os.geteuid()).pw_name}'s; process {os.getpid()} holds it)"


class Scratch:
    """A fresh folder, removed afterwards."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="dialguard-cli-")

    def file(self, name, data=None):
        path = os.path.join(self.path, name)
        if data is not None:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(data)
        return path

    def bytes_of(self, name):
        with open(os.path.join(self.path, name), "rb") as source:
            return source.read()

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


def run(binary, args, cwd, stdin=None, timeout=60):
    """Runs dialguard with args; returns (status, stdout bytes, stderr text)."""
    done = subprocess.run([binary] + list(args), cwd=cwd, input=stdin, capture_output=True, timeout=timeout)
    return done.returncode, done.stdout, done.stderr.decode("latin-1")


def run_on_terminal(binary, args, cwd, environment, timeout=30):
    """Runs dialguard with standard output and error on a pseudo-terminal;
    returns (status, the bytes the terminal was sent)."""
    leader, follower = pty.openpty()
    process = subprocess.Popen([binary] + list(args), cwd=cwd, stdout=follower, stderr=follower,
                               stdin=subprocess.DEVNULL, env=environment)
    os.close(follower)
    shown = b""
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:  # EIO once the last writer has gone
            break
        if not chunk:
            break
        shown += chunk
    os.close(leader)
    return process.wait(timeout=timeout), shown
