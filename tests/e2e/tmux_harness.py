"""Runs the real dialguard binary in a real terminal (tmux) for end-to-end tests.

Each DialguardSession starts its own tmux server on a socket in a fresh
temporary directory (never the user's tmux), with a fixed pane size, TERM and
locale, and the binary running in a temporary working directory under

    sh -c 'trap : INT; BIN; printf "[exit %d]" $?; exec sleep ...'

so that after the program ends the pane keeps the screen it left behind, with
"[exit N]" where the shell's prompt would come. Keys go in with send-keys;
the screen comes back with capture-pane -e, parsed into a grid of cells
(character, DOS foreground 0-15, DOS background 0-7, blink), so tests can
assert the text and the colours of every cell.

tmux's capture leaves out cells that were erased with a background colour at
the end of a line (it keeps only their characters). So the program is given a
private copy of the terminal's terminfo entry, under the same name, without
"bce": curses then writes every coloured blank as a character, and the
capture shows every cell's colours. Cells a capture does not show are blanks
in the default colours, read as light grey on black.

Typical use:

    with DialguardSession(binary, rows=25) as session:
        screen = session.wait_for("[DIALGUARD]>")
        session.type(".q"); session.enter()
        status = session.wait_exit()

Python 3 standard library only.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass

# DOS colour for each ANSI colour 0-7 (ANSI is red first, DOS blue first).
_DOS_FOR_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
_DEFAULT_FOREGROUND = 7
_DEFAULT_BACKGROUND = 0
_SGR = re.compile(r"\x1b\[([0-9;:]*)m")
_EXIT = re.compile(r"\[exit (\d+)\]")


@dataclass(frozen=True)
class Cell:
    char: str = " "
    fg: int = _DEFAULT_FOREGROUND
    bg: int = _DEFAULT_BACKGROUND
    blink: bool = False


class _Pen:
    """The SGR state while a capture is read; it carries across lines."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.fg_ansi = None  # None: the terminal's default
        self.bg_ansi = None
        self.bold = False
        self.blink = False

    def apply(self, parameters):
        codes = [int(p) if p else 0 for p in re.split("[;:]", parameters)] if parameters else [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                self._set_indexed(code == 38, codes[i + 2])
                i += 3
                continue
            if code in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
                i += 5  # direct colour: not used by the program
                continue
            self._apply_one(code)
            i += 1

    def _set_indexed(self, foreground, index):
        if foreground:
            self.fg_ansi = index
        else:
            self.bg_ansi = index

    def _apply_one(self, code):
        if code == 0:
            self.reset()
        elif code == 1:
            self.bold = True
        elif code == 22:
            self.bold = False
        elif code == 5:
            self.blink = True
        elif code == 25:
            self.blink = False
        elif 30 <= code <= 37:
            self.fg_ansi = code - 30
        elif code == 39:
            self.fg_ansi = None
        elif 40 <= code <= 47:
            self.bg_ansi = code - 40
        elif code == 49:
            self.bg_ansi = None
        elif 90 <= code <= 97:
            self.fg_ansi = code - 90 + 8
        elif 100 <= code <= 107:
            self.bg_ansi = code - 100 + 8

    def cell(self, char):
        return Cell(char, self.dos_foreground(), self.dos_background(), self.blink)

    def dos_foreground(self):
        if self.fg_ansi is None:
            return _DEFAULT_FOREGROUND + (8 if self.bold else 0)
        bright = self.fg_ansi >= 8 or self.bold
        return _DOS_FOR_ANSI[self.fg_ansi % 8] + (8 if bright else 0)

    def dos_background(self):
        if self.bg_ansi is None:
            return _DEFAULT_BACKGROUND
        return _DOS_FOR_ANSI[self.bg_ansi % 8]


class Screen:
    """A captured pane: rows and columns are 1-based, as on the PC."""

    def __init__(self, capture, rows, columns):
        self.rows = rows
        self.columns = columns
        self.grid = [[Cell() for _ in range(columns)] for _ in range(rows)]
        pen = _Pen()
        for row, line in enumerate(capture.split("\n")[:rows]):
            self._read_line(line, row, pen)

    def _read_line(self, line, row, pen):
        column = 0
        at = 0
        while at < len(line):
            match = _SGR.match(line, at)
            if match:
                pen.apply(match.group(1))
                at = match.end()
                continue
            if column < self.columns:
                self.grid[row][column] = pen.cell(line[at])
            column += 1
            at += 1

    def cell(self, row, column):
        return self.grid[row - 1][column - 1]

    def row_text(self, row):
        """The row's characters, all columns."""
        return "".join(cell.char for cell in self.grid[row - 1])

    def row_trimmed(self, row):
        return self.row_text(row).rstrip()

    def text(self):
        """Every row, trailing blanks removed, joined by newlines."""
        return "\n".join(self.row_trimmed(row) for row in range(1, self.rows + 1))

    def flat_text(self):
        """Every row in full, run together: text the terminal wrapped reads whole."""
        return "".join(self.row_text(row) for row in range(1, self.rows + 1))

    def find(self, needle):
        """(row, column) where needle first stands, or None."""
        for row in range(1, self.rows + 1):
            column = self.row_text(row).find(needle)
            if column >= 0:
                return row, column + 1
        return None

    def backgrounds(self, row, first, last):
        return {self.cell(row, column).bg for column in range(first, last + 1)}

    def foregrounds_of_text(self, row):
        """The foregrounds of the row's non-blank cells."""
        return {cell.fg for cell in self.grid[row - 1] if cell.char != " "}

    def exit_status(self):
        """The status in the "[exit N]" the shell wrapper wrote, or None."""
        match = _EXIT.search(self.text())
        return int(match.group(1)) if match else None

    def __str__(self):
        return "\n".join(f"{row:2}|{self.row_text(row)}|" for row in range(1, self.rows + 1))


def _private_terminfo(term, directory):
    """A copy of term's terminfo entry without bce, compiled into directory;
    None when the tools are missing (captures then miss some colours)."""
    if not (shutil.which("infocmp") and shutil.which("tic")):
        return None
    source = subprocess.run(["infocmp", "-x", term], capture_output=True, text=True)
    if source.returncode != 0:
        return None
    text = re.sub(r"(?<![\w@])bce,", "", source.stdout)
    path = os.path.join(directory, f"{term}.src")
    with open(path, "w") as f:
        f.write(text)
    target = os.path.join(directory, "terminfo")
    os.makedirs(target, exist_ok=True)
    compiled = subprocess.run(["tic", "-x", "-o", target, path], capture_output=True)
    return target if compiled.returncode == 0 else None


class DialguardSession:
    """One run of the binary in its own tmux server. Use it as a context
    manager, so the server and the temporary directories always go."""

    SESSION = "dg"

    def __init__(self, binary, rows=25, columns=80, term="xterm-256color", locale="C.UTF-8",
                 workdir=None, env=None):
        self.binary = os.path.abspath(binary)
        self.rows = rows
        self.columns = columns
        self.term = term
        self.locale = locale
        self.extra_env = dict(env or {})
        self._base = tempfile.mkdtemp(prefix="dialguard-e2e-")
        self.workdir = workdir or os.path.join(self._base, "work")
        os.makedirs(self.workdir, exist_ok=True)
        self._socket = os.path.join(self._base, "tmux.sock")
        self._started = False

    # --- lifetime -------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        config = os.path.join(self._base, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\n")
            f.write(f"set -g default-terminal {self.term}\n")
            f.write("set -g escape-time 0\n")
            f.write("set -g history-limit 1000\n")
        env = {"TERM": self.term, "LC_ALL": self.locale, "LANG": self.locale}
        terminfo = _private_terminfo(self.term, self._base)
        if terminfo:
            env["TERMINFO"] = terminfo
        env.update(self.extra_env)
        # The wrapper outlives Ctrl-C (a handler, not an ignore, so that the
        # program starts with the default action as from a shell).
        command = (f"trap : INT; {shlex.quote(self.binary)}; printf '[exit %d]' \"$?\"; exec sleep 100000")
        arguments = ["new-session", "-d", "-s", self.SESSION, "-x", str(self.columns),
                     "-y", str(self.rows), "-c", self.workdir]
        for name, value in env.items():
            arguments += ["-e", f"{name}={value}"]
        arguments.append("exec sh -c " + shlex.quote(command))
        self._tmux(*arguments, config=config, server_env={"LC_ALL": self.locale})
        self._started = True

    def close(self):
        if self._started:
            subprocess.run(self._tmux_command("kill-server"), capture_output=True)
            self._started = False
        shutil.rmtree(self._base, ignore_errors=True)

    # --- keys -----------------------------------------------------------

    def type(self, text):
        """Types text literally, one character a key."""
        if text:
            self._tmux("send-keys", "-t", self.SESSION, "-l", text)

    def keys(self, *names):
        """Presses keys by tmux name: Enter, Escape, BSpace, Left, F1, C-c ..."""
        self._tmux("send-keys", "-t", self.SESSION, *names)

    def enter(self):
        self.keys("Enter")

    def backspace(self):
        self.keys("BSpace")

    def escape(self):
        # Alone, and given time to count as alone: what follows an Esc at
        # once is read as part of it (Alt with a key, a function key).
        time.sleep(0.1)
        self.keys("Escape")
        time.sleep(0.15)

    def ctrl_c(self):
        self.keys("C-c")

    def resize(self, rows, columns):
        self._tmux("resize-window", "-t", self.SESSION, "-x", str(columns), "-y", str(rows))
        self.rows, self.columns = rows, columns

    def program_pid(self):
        """The process id of the binary (the wrapper shell's child), or None."""
        shell = self._tmux("display-message", "-p", "-t", self.SESSION, "#{pane_pid}").strip()
        try:
            with open(f"/proc/{shell}/task/{shell}/children") as f:
                children = f.read().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    def signal(self, signal_number):
        """Sends a signal to the binary itself."""
        pid = self.program_pid()
        if pid is None:
            raise AssertionError("the program is not running")
        os.kill(pid, signal_number)

    # --- screen ---------------------------------------------------------

    def screen(self):
        return Screen(self._capture(), self.rows, self.columns)

    def _capture(self):
        return self._tmux("capture-pane", "-p", "-e", "-N", "-t", self.SESSION)

    def cursor(self):
        """(row, column) of the terminal's cursor, 1-based."""
        x, y = self._tmux("display-message", "-p", "-t", self.SESSION, "#{cursor_x} #{cursor_y}").split()
        return int(y) + 1, int(x) + 1

    def wait_for(self, condition, timeout=5.0):
        """Polls the pane until condition (a text on the screen, or a
        predicate of the Screen) holds; returns that Screen, or fails with
        the last screen shown."""
        check = (lambda s: condition in s.text()) if isinstance(condition, str) else condition
        deadline = time.monotonic() + timeout
        while True:
            capture = self._capture()
            screen = Screen(capture, self.rows, self.columns)
            # The terminal may be caught half way through one paint: the
            # screen counts once a second look finds it unchanged.
            if check(screen):
                time.sleep(0.03)
                if self._capture() == capture:
                    return screen
            elif time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {condition!r}; the screen:\n{screen}")
            if time.monotonic() > deadline + timeout:
                raise AssertionError(f"the screen never settled showing {condition!r}:\n{screen}")
            time.sleep(0.05)

    def wait_exit(self, timeout=5.0):
        """Waits until the program has ended; returns its exit status."""
        return self.wait_for(lambda s: s.exit_status() is not None, timeout).exit_status()

    def settle(self, seconds=0.3):
        """Gives the program time to react to keys that change nothing to wait for."""
        time.sleep(seconds)

    # --- tmux -----------------------------------------------------------

    def _tmux_command(self, *arguments, config=None):
        command = ["tmux", "-S", self._socket]
        if config:
            command += ["-f", config]
        return command + list(arguments)

    def _tmux(self, *arguments, config=None, server_env=None):
        env = dict(os.environ)
        env.pop("TMUX", None)
        env.update(server_env or {})
        result = subprocess.run(self._tmux_command(*arguments, config=config), env=env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(arguments)} failed: {result.stderr.strip()}")
        return result.stdout
