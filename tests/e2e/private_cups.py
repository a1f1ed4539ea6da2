"""A CUPS server of the test's own for end-to-end tests of printing.

Everything lives under a fresh temporary directory: configuration, spool,
logs, a ServerBin holding a copy of the standard helpers and filters and
the test's own backend "capture" (it writes each job's bytes to a file),
and the unix socket that is the server's only way in. Every command line
run against it gets CUPS_SERVER naming that socket, so the machine's own
server is never asked anything.

    with PrivateCupsServer() as cups:
        if cups.why_unavailable: skip(...)
        cups.run("lpadmin", "-p", "q", "-E", "-v", cups.capture_uri)
        ... env=cups.client_env() ...
        jobs = cups.captured_jobs(1)

Python 3 standard library only.
"""

import os
import shutil
import subprocess
import tempfile
import time

CUPSD = "/usr/sbin/cupsd"
SYSTEM_SERVER_BIN = "/usr/lib/cups"

CUPSD_CONF = """LogLevel debug
Listen {socket}
Browsing No
WebInterface No
DefaultAuthType None
IdleExitTimeout 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
"""

CUPS_FILES_CONF = """ServerRoot {root}/conf
ServerBin {root}/bin
DataDir /usr/share/cups
RequestRoot {root}/spool
TempDir {root}/tmp
CacheDir {root}/cache
StateDir {root}/state
AccessLog {root}/logs/access_log
ErrorLog {root}/logs/error_log
PageLog {root}/logs/page_log
Printcap {root}/printcap
Sandboxing relaxed
"""

CAPTURE_BACKEND = """#!/bin/sh
# Writes each job's bytes to the folder named by the device URI.
[ $# -eq 0 ] && exit 0
folder="${DEVICE_URI#capture:}"
part="$folder/.job-$1"
if [ -n "$6" ]; then cat "$6" > "$part"; else cat > "$part"; fi
mv "$part" "$folder/job-$(printf %08d "$1")"
"""


class PrivateCupsServer:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="dialguard-cups-")
        os.chmod(self.root, 0o711)
        self.socket = os.path.join(self.root, "cups.sock")
        self.captured = os.path.join(self.root, "captured")
        self.capture_uri = "capture:" + self.captured
        self.why_unavailable = ""
        self._cupsd = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        if not os.path.exists(CUPSD):
            self.why_unavailable = f"{CUPSD} is not installed (package cups-daemon)"
            return
        if not shutil.which("lpadmin"):
            self.why_unavailable = "lpadmin is not installed (package cups-client)"
            return
        for folder in ("conf", "spool", "cache", "state", "tmp", "logs", "captured",
                       "bin/backend", "bin/notifier"):
            os.makedirs(os.path.join(self.root, folder), exist_ok=True)
        self._write("conf/cupsd.conf", CUPSD_CONF.format(socket=self.socket))
        self._write("conf/cups-files.conf", CUPS_FILES_CONF.format(root=self.root))
        for folder in ("daemon", "filter"):
            source = os.path.join(SYSTEM_SERVER_BIN, folder)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(self.root, "bin", folder), dirs_exist_ok=True)
        backend = self._write("bin/backend/capture", CAPTURE_BACKEND)
        os.chmod(backend, 0o700)  # run as root by a root cupsd, so it can write here
        log = open(os.path.join(self.root, "logs", "cupsd.out"), "wb")
        self._cupsd = subprocess.Popen(
            [CUPSD, "-f", "-c", os.path.join(self.root, "conf/cupsd.conf"),
             "-s", os.path.join(self.root, "conf/cups-files.conf")],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self._cupsd.poll() is not None:
                break
            if os.path.exists(self.socket) and "is running" in self.run("lpstat", "-r", check=False).stdout:
                return
            time.sleep(0.1)
        self.why_unavailable = "cupsd did not come up: " + self.log_tail()

    def close(self):
        if self._cupsd and self._cupsd.poll() is None:
            self._cupsd.terminate()
            try:
                self._cupsd.wait(10)
            except subprocess.TimeoutExpired:
                self._cupsd.kill()
                self._cupsd.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def client_env(self):
        """What a client of this server needs: CUPS_SERVER, and a HOME of
        its own so that no user default queue gets in the way."""
        return {"CUPS_SERVER": self.socket, "HOME": self.root}

    def run(self, *command, check=True):
        env = dict(os.environ)
        env.update(self.client_env())
        for name in ("PRINTER", "LPDEST"):
            env.pop(name, None)
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result

    def captured_jobs(self, count, timeout=10.0):
        """The bytes of the jobs the backend has written, oldest first, once
        there are count of them (fewer if they do not come in time)."""
        deadline = time.monotonic() + timeout
        while True:
            names = sorted(n for n in os.listdir(self.captured) if n.startswith("job-"))
            if len(names) >= count or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        jobs = []
        for name in names:
            with open(os.path.join(self.captured, name), "rb") as f:
                jobs.append(f.read())
        return jobs

    def forget_captured_jobs(self):
        for name in os.listdir(self.captured):
            os.remove(os.path.join(self.captured, name))

    def log_tail(self, size=2000):
        text = ""
        for name in ("cupsd.out", "error_log"):
            path = os.path.join(self.root, "logs", name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    text += f.read()
        return text[-size:]

    def _write(self, relative, text):
        path = os.path.join(self.root, relative)
        with open(path, "w") as f:
            f.write(text)
        return path


class DefaultQueueCase:
    """A test case mixin: one private server for the class, and a queue
    "listing" made its default before each test (skipped where CUPS
    cannot be started)."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.cups = PrivateCupsServer()
        cls.cups.start()

    @classmethod
    def tearDownClass(cls):
        cls.cups.close()
        super().tearDownClass()

    def make_default_queue(self):
        if self.cups.why_unavailable:
            self.skipTest("CUPS cannot be started here: " + self.cups.why_unavailable)
        self.cups.run("lpadmin", "-p", "listing", "-E", "-v", self.cups.capture_uri)
        self.cups.run("lpadmin", "-d", "listing")
