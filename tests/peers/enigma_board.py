"""An ENiGMA½ board for the tests, made from what the `bbs` stage keeps
(build-bbs/enigma-peer: the peer's enigma/ with its npm packages, deps/,
and example-config/, the configuration `oputil.js config new` wrote for a
board with telnet on 127.0.0.1:18888), copied fresh for each test with
node_modules shared; the example's own DIALGUARD door entries are taken
out, and the test puts in the ones it runs (set_door_entries).

The first caller to apply becomes the sysop (in the sysops group); later
ones are ordinary users. Every server is on its own ports on 127.0.0.1;
run the tests inside own_network.enter() all the same, so that two runs
never meet.
"""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import own_network
from telnet_caller import TelnetCaller

PORT = 18888
DOORS_MENU = "dialguard_test_board-doors.hjson"
NEW_USER_MENU = "dialguard_test_board-new_user.hjson"
# The logon straight to the main menu (the stock one shows six screens
# first), a new user's application straight to the logon (the stock one
# asks for a letter to the sysop in the full-screen editor), and no
# achievements (their pop-ups come at any screen).
_SHORTER = {
    "achievements.hjson": (("    enabled : true", "    enabled : false"),),
    "dialguard_test_board-login.hjson": (
        ("art: WELCOME\n            config: { pause: true }\n            next: fullLoginSequenceLastCallers",
         "art: WELCOME\n            next: mainMenu"),),
    "dialguard_test_board-new_user.hjson": (
        ("//  ...everyone else does\n                    next: newUserFeedbackToSysOpPreamble",
         "//  ...everyone else does\n                    next: fullLoginSequenceLoginArt"),),
}


class EnigmaBoard:
    def __init__(self, peer, binary, environment=None):
        """environment: variables ENiGMA runs with besides the test's own
        (a door without `env` inherits them)."""
        self._base = tempfile.mkdtemp(prefix="dialguard-enigma-")
        self.root = os.path.join(self._base, "enigma")
        source = os.path.join(peer, "enigma")
        shutil.copytree(source, self.root, symlinks=True, ignore=shutil.ignore_patterns("node_modules"))
        os.symlink(os.path.join(source, "node_modules"), os.path.join(self.root, "node_modules"))
        # package.json's file: dependencies sit beside enigma/.
        os.symlink(os.path.join(peer, "deps"), os.path.join(self._base, "deps"))
        self.list_folder = os.path.join(self._base, "list")
        os.makedirs(self.list_folder)
        self.binary = binary
        self.environment = dict(os.environ, **(environment or {}))
        self._process = None
        self._configure(os.path.join(peer, "example-config"))

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def _configure(self, example):
        config = self.path("config")
        shutil.rmtree(config, ignore_errors=True)
        shutil.copytree(example, config)
        for folder, _, names in os.walk(config):
            for name in names:
                if not name.endswith(".hjson"):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                text = (text.replace("@ENIGMA@", self.root).replace("@DIALGUARD@", self.binary)
                        .replace("@LISTDIR@", self.list_folder).replace("@LOWTIME@", "/bin/true"))
                if name == DOORS_MENU:
                    text = _with_door_entries(text, "")
                for old, new in _SHORTER.get(name, ()):
                    if old not in text:
                        raise AssertionError(f"{name} no longer holds {old!r}")
                    text = text.replace(old, new)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)

    def doors_menu_text(self):
        with open(self.path("config", "menus", DOORS_MENU), encoding="utf-8") as f:
            return f.read()

    def set_door_entries(self, entries):
        """Puts the hjson text of menu entries into the doors menu's menus
        (in place of those the example had for DIALGUARD)."""
        text = self.doors_menu_text()
        anchor = "        //\n        //  Local Door Example"
        with open(self.path("config", "menus", DOORS_MENU), "w", encoding="utf-8") as f:
            f.write(text.replace(anchor, entries + "\n" + anchor, 1))

    def set_new_user_door(self, entry, application_next):
        """Has the new-user application go on as application_next (the hjson
        of its `next` list) in place of the example's, and adds the menu
        entry to the new-user menus."""
        path = self.path("config", "menus", NEW_USER_MENU)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        start = text.index("            next: [", text.index("        newUserApplication: {"))
        end = text.index("            ]\n", start) + len("            ]\n")
        text = text[:start] + application_next + text[end:]
        anchor = "        newUserInactiveDone: {"
        text = text.replace(anchor, entry + "\n" + anchor, 1)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def enigma_log(self):
        try:
            with open(self.path("logs", "enigma-bbs.log"), encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    # --- the daemon -----------------------------------------------------

    def start(self):
        self._log = open(os.path.join(self._base, "enigma-test.log"), "wb")
        self._process = subprocess.Popen(["node", "main.js"], cwd=self.root, stdin=subprocess.DEVNULL,
                                         stdout=self._log, stderr=self._log, env=self.environment,
                                         start_new_session=True,
                                         preexec_fn=own_network.die_with_parent)
        deadline = time.monotonic() + 60
        while True:
            try:
                socket.create_connection(("127.0.0.1", PORT), timeout=1).close()
                return self
            except OSError:
                if self._process.poll() is not None or time.monotonic() > deadline:
                    raise AssertionError(f"ENiGMA did not start:\n{self.log_text()}{self.enigma_log()[-3000:]}")
                time.sleep(0.3)

    def stop(self):
        if self._process is not None:
            if self._process.poll() is None:
                os.killpg(self._process.pid, signal.SIGTERM)
                try:
                    self._process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
            try:
                os.killpg(self._process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self._process.wait()
            self._log.close()
            self._process = None

    def close(self):
        self.stop()
        shutil.rmtree(self._base, ignore_errors=True)

    def log_text(self):
        with open(os.path.join(self._base, "enigma-test.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def oputil(self, *arguments):
        return subprocess.run(["node", "oputil.js", *arguments], cwd=self.root, capture_output=True,
                              text=True, timeout=60)

    def call(self, **options):
        return TelnetCaller(PORT, terminal_type="ansi-bbs", **options)


def _with_door_entries(text, door_entries):
    """The doors menu with door_entries in place of the example's
    DIALGUARD entries (doorDialguard... up to the next comment block)."""
    start = text.index("        //  DIALGUARD's door")
    end = text.index("        //\n        //  Local Door Example")
    return text[:start] + door_entries + "\n" + text[end:]
