"""A WWIV 5 board for the tests, made from the installed template the `bbs`
stage builds (build-bbs/wwiv-board: `wwivconfig --initialize` run, nothing
else), copied fresh for each test and set up as a sysop would set it up:

- the new-user form asks only the handle, the real name and the voice phone
  (config.json newuser_config), and no feedback letter afterwards;
- wwivd serves telnet on 2323 with SSH, the DNS block lists and the
  auto-blocker off, and 127.0.0.1 in data/goodip.txt;
- NEWUSER_CMD and the chains (data/chains.json) as the test gives them.

The first caller to sign up becomes user #1, the sysop (WWIV gives the
first account security level 255); the sysop logs on with the system
password too ("SY:"), which config.json keeps.

wwivd binds every address: run the tests inside own_network.enter().
"""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import own_network
from telnet_caller import TelnetCaller

PORT = 2323
_SETTLED = 0.4


class WwivBoard:
    def __init__(self, template):
        self._base = tempfile.mkdtemp(prefix="dialguard-wwiv-")
        self.root = os.path.join(self._base, "board")
        shutil.copytree(template, self.root, symlinks=True)
        self._process = None
        self._configure()

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def _edit_json(self, name, change):
        with open(self.path(name)) as f:
            document = json.load(f)
        change(document)
        with open(self.path(name), "w") as f:
            json.dump(document, f, indent=2)

    def _configure(self):
        def form(document):
            config = document["config"]
            asked = config["newuser_config"]
            for item in asked:
                asked[item] = "unused"
            asked["use_real_name"] = asked["use_voice_phone"] = "required"
            config["sysconfig"] |= 0x8  # no feedback letter from a new user
            self.system_password = config["systempw"]

        def daemon(document):
            settings = document["wwivd"]
            settings.update(telnet_port=PORT, ssh_port=-1, do_beginday_event=False)
            settings["blocking"].update(use_dns_rbl=False, use_dns_cc=False, auto_blocklist=False,
                                        max_concurrent_sessions=4)

        self._edit_json("config.json", form)
        self._edit_json("data/wwivd.json", daemon)
        with open(self.path("data", "goodip.txt"), "w") as f:
            f.write("127.0.0.1\n")
        self.set_chains([])

    def set_ini(self, key, value):
        """Sets key in wwiv.ini's [WWIV] block, where the stock file has it
        commented out."""
        with open(self.path("wwiv.ini")) as f:
            text = f.read()
        line = f"{key} = {value}"
        text, found = re.subn(rf"(?m)^;?{re.escape(key)}\s*=.*$", lambda _: line, text, count=1)
        if not found:
            text = text.replace("[WWIV]\n", f"[WWIV]\n{line}\n", 1)
        with open(self.path("wwiv.ini"), "w") as f:
            f.write(text)

    def set_chains(self, chains):
        """chains: (description, command line, ACS) for each STDIO chain."""
        entries = [{
            "filename": command, "description": description, "exec_mode": "STDIO", "dir": "bbs",
            "ansi": False, "local_only": False, "multi_user": False, "acs": acs, "regby": [],
            "usage": 0, "local_console_cp437": False, "pause": False,
        } for description, command, acs in chains]
        with open(self.path("data", "chains.json"), "w") as f:
            json.dump({"version": 1, "chains": entries}, f, indent=2)

    # --- the daemon -----------------------------------------------------

    def start(self):
        self._log = open(self.path("wwivd-test.log"), "wb")
        self._process = subprocess.Popen([self.path("wwivd"), f"--bbsdir={self.root}"], cwd=self.root,
                                         stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
                                         start_new_session=True,
                                         preexec_fn=own_network.die_with_parent)
        return self

    def stop(self):
        if self._process is not None and self._process.poll() is None:
            # wwivd and the nodes it started share its process group.
            os.killpg(self._process.pid, signal.SIGTERM)
            try:
                self._process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self._process.pid, signal.SIGKILL)
                self._process.wait()
        if self._process is not None:
            try:
                os.killpg(self._process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self._log.close()
            self._process = None

    def close(self):
        self.stop()
        shutil.rmtree(self._base, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()
        return False

    def log_text(self):
        with open(self.path("wwivd-test.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    # --- callers --------------------------------------------------------

    def call(self):
        return TelnetCaller(PORT)

    def sign_up(self, handle, real_name, phone):
        """A new caller through the new-user form, up to the logon that
        follows the new-user event; then the line drops. Returns the user
        number and password WWIV gave."""
        caller = self.call()
        try:
            caller.expect("NN:")
            caller.line("NEW")
            _answer_until(caller, "account on", {"More?": "c"})
            caller.type("y")
            caller.expect("How wide")
            caller.enter()
            caller.expect("How tall")
            caller.enter()
            caller.expect("Name (alias")
            caller.line(handle)
            caller.expect("Real Name")
            caller.line(real_name)
            caller.expect("Voice Phone")
            caller.line(phone)
            caller.expect("to Quit")
            caller.type("q")
            caller.expect("different password")
            caller.type("n")
            shown = caller.expect("PW:")
            number = int(re.search(r"Your User Number: *(\d+)", shown).group(1))
            password = re.search(r"Your Password: *(\S+)", shown).group(1)
            caller.line(password)
            # WWIV runs NEWUSER_CMD, then logs the new user on.
            caller.expect("logon.msg", timeout=30)
            return number, password
        finally:
            caller.close()

    def log_on(self, number, password, sysop=False):
        """A caller at the main menu's prompt."""
        caller = self.call()
        caller.expect("NN:")
        caller.line(str(number))
        caller.expect("PW:")
        caller.line(password)
        if sysop:
            caller.expect("SY:")
            caller.line(self.system_password)
        _answer_until(caller, "]: ", {"More?": "c", "?": "n"}, at_end=True)
        return caller


def run_chain(caller, number):
    """From the main menu, the chain of that number in the doors menu."""
    caller.type(".")
    caller.expect("Which Chain")
    caller.type(str(number))


def _answer_until(caller, wanted, answers, at_end=False, timeout=30):
    """Answers the board's questions (the text each ends with, and the key)
    until the text wanted has come (at the end of what arrived, when
    at_end)."""
    deadline = time.monotonic() + timeout
    answered_at = -1
    while time.monotonic() < deadline:
        seen = caller.mark()
        time.sleep(_SETTLED)
        if caller.mark() != seen:
            continue
        arrived = caller.since(caller._sent_at).decode("cp437", "replace")
        tail = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", arrived).rstrip()
        if (tail.endswith(wanted.rstrip()) if at_end else wanted in tail):
            return
        if seen == answered_at:
            continue
        for question, key in answers.items():
            if tail.endswith(question) or (question == "More?" and tail.endswith("[Y/n/c]")):
                answered_at = seen
                caller.type(key)
                break
    raise AssertionError(f"never reached {wanted!r}; the caller's screen:\n{caller.screen()}")
