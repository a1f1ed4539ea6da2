"""Runs a test in a network namespace of its own, with only the loopback
interface up, so that a BBS that binds every address (wwivd does) is
reachable from nothing but the test, and two runs at once never meet on a
port.

enter() re-runs the calling script under `unshare -n` unless it already
runs in such a namespace; then it brings `lo` up.
"""

import ctypes
import os
import signal
import socket
import subprocess
import sys

_MARK = "DIALGUARD_OWN_NETWORK"


def enter():
    names = sorted(name for _, name in socket.if_nameindex())
    if os.environ.get(_MARK) == "1" and names == ["lo"]:
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return
    if os.environ.get(_MARK) == "1":
        sys.exit(f"own_network: still beside the interfaces {names}; refusing to start a BBS there")
    os.environ[_MARK] = "1"
    # As root a plain new namespace; otherwise one in a user namespace.
    unshare = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-r", "-n"]
    os.execvp(unshare[0], unshare + ["--", sys.executable] + sys.argv)


def die_with_parent():
    """For a BBS's preexec_fn: the kernel kills it when the test ends, however
    the test ends, so that no BBS outlives its run in the namespace."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
