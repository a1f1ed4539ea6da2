#!/usr/bin/env python3
"""Refuses any include that points up a layer.

The layers, top to bottom (a fork at the store):
    app  ->  cli  ->  import  ->  cli_run  ->  interchange  ->  store
    app  ->  shell  ->  commands  ->  errors  ->  console  ->  store
    cli, shell  ->  bbs (the BBS's drop files)  ->  store
    store  ->  platform  ->  base
base/ holds pure helpers every layer may use; platform/ holds the
interfaces; platform/linux implements them and may include nothing but
platform/ and base/. A folder may include itself and the layers below it.
The build gives each layer's library an include root with only those
folders (CMakeLists.txt), so the compiler refuses the same includes; this
check also covers headers no library compiles, and refuses, outside
platform/linux (and app/, which is not checked), any system header but the
C++ library's and the compiler's SIMD intrinsics: core code reaches the OS
only through the interfaces in platform/. A project include names its
folder ("store/phone_list.h").
Prints each offending file and include; exits 1 when there is one.
"""
import pathlib
import re
import sys

BELOW = {
    "base": set(),
    "platform": {"base"},
    "platform/linux": {"platform", "base"},
    "store": {"platform"},
    "console": {"store"},
    "errors": {"console"},
    "commands": {"errors"},
    "shell": {"commands", "bbs"},
    "bbs": {"store"},
    "interchange": {"store"},
    "cli_run": {"interchange"},
    "import": {"cli_run"},
    "cli": {"import", "bbs"},
}


def reachable(layer: str) -> set[str]:
    seen = {layer}
    todo = [layer]
    while todo:
        for lower in BELOW[todo.pop()]:
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


ALLOWED = {layer: reachable(layer) for layer in BELOW}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>")
# <string>, <cstdint>: the C++ library; <immintrin.h>: SIMD intrinsics.
CORE_SYSTEM_HEADER = re.compile(r"^([a-z_]+|[a-z]*intrin\.h)$")
MAY_INCLUDE_THE_SYSTEM = {"platform/linux"}


def layer_of(path: str) -> str | None:
    parts = path.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def faults_in(source: pathlib.Path, relative: str, layer: str) -> list[str]:
    faults = []
    for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            target = layer_of(match.group(1))
            if target is None:
                faults.append(f"{relative}:{number}: includes \"{match.group(1)}\" without its folder")
            elif target not in ALLOWED[layer]:
                faults.append(f"{relative}:{number}: includes \"{match.group(1)}\", a layer above {layer}/")
            continue
        match = SYSTEM_INCLUDE.match(line)
        if match and layer not in MAY_INCLUDE_THE_SYSTEM and not CORE_SYSTEM_HEADER.match(match.group(1)):
            faults.append(
                f"{relative}:{number}: includes <{match.group(1)}>, a system header outside platform/linux/"
            )
    return faults


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = []
    checked = 0
    for folder in sorted(ALLOWED):
        for source in sorted((root / folder).glob("*")):
            if source.suffix not in (".h", ".cpp", ".inc") or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            checked += 1
            faults += faults_in(source, relative, layer_of(relative))
    if faults:
        print("\n".join(faults))
        print(f"{len(faults)} include(s) point up a layer or reach the system (see ARCHITECTURE.md)")
        return 1
    print(f"{checked} files: every include points down a layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
