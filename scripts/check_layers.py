#!/usr/bin/env python3
"""Refuses any include that points up a layer, by the table in layers.txt.

Each row of layers.txt names a folder and the folders just below it; a
folder may include itself, those, and whatever they may include. Outside
platform/linux/ and app/ the only system headers allowed are the C++
library's and the compiler's SIMD intrinsics: core code reaches the OS
only through the interfaces in platform/. A project include names its
folder ("store/list/phone_list.h"), and every source file of the program
sits in a folder of the table.
    check_layers.py [ROOT]            checks every file; prints each fault, exits 1 on one
    check_layers.py ROOT --folders    prints the table's top folders, "base|platform|..."
The build runs the check before it compiles anything (CMakeLists.txt).
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>")
# <string>, <cstdint>: the C++ library; <immintrin.h>: SIMD intrinsics.
CORE_SYSTEM_HEADER = re.compile(r"^([a-z_]+|[a-z]*intrin\.h)$")
MAY_INCLUDE_THE_SYSTEM = ("platform/linux/", "app/")
SOURCE_SUFFIXES = (".h", ".cpp", ".inc")


def read_table(path: pathlib.Path) -> dict[str, list[str]]:
    """The folders of layers.txt, each with the folders just below it."""
    below: dict[str, list[str]] = {}
    for number, line in enumerate(path.read_text().splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] in below:
            raise SystemExit(f"{path}:{number}: {words[0]}/ has a row already")
        below[words[0]] = words[1:]
    for folder, lower in below.items():
        for name in lower:
            if name not in below:
                raise SystemExit(f"{path}: {folder}/ names {name}/, which has no row")
    return below


def reachable(below: dict[str, list[str]], folder: str) -> set[str]:
    seen = {folder}
    todo = [folder]
    while todo:
        for lower in below[todo.pop()]:
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


def faults_in(text: str, relative: str, folder: str, allowed: dict[str, set[str]]) -> list[str]:
    faults = []
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            included = match.group(1)
            target = included.rsplit("/", 1)[0] if "/" in included else None
            if target is None:
                faults.append(f'{relative}:{number}: includes "{included}" without its folder')
            elif target not in allowed:
                faults.append(f'{relative}:{number}: includes "{included}", whose folder is not in layers.txt')
            elif target not in allowed[folder]:
                faults.append(f'{relative}:{number}: `{folder}/` may not include `{target}/` ("{included}")')
            continue
        match = SYSTEM_INCLUDE.match(line)
        if (
            match
            and not relative.startswith(MAY_INCLUDE_THE_SYSTEM)
            and not CORE_SYSTEM_HEADER.match(match.group(1))
        ):
            faults.append(
                f"{relative}:{number}: includes <{match.group(1)}>, a system header outside platform/linux/"
            )
    return faults


def main() -> int:
    args = [arg for arg in sys.argv[1:] if not arg.startswith("--")]
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parent.parent)
    below = read_table(root / "layers.txt")
    tops = sorted({folder.split("/")[0] for folder in below})
    if "--folders" in sys.argv:
        print("|".join(tops))
        return 0
    allowed = {folder: reachable(below, folder) for folder in below}
    faults = []
    checked = 0
    for top in tops:
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            folder = relative.rsplit("/", 1)[0]
            checked += 1
            if folder not in allowed:
                faults.append(f"{relative}: {folder}/ is not in layers.txt (add its row)")
                continue
            faults += faults_in(source.read_text(errors="replace"), relative, folder, allowed)
    if faults:
        print("\n".join(faults))
        print(f"{len(faults)} include(s) point up a layer or reach the system (layers.txt)")
        return 1
    print(f"{checked} files: every include points down a layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
