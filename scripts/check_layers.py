#!/usr/bin/env python3
"""Refuses any include that points up a layer.

The layers, top to bottom (a fork above the store):
    app  ->  cli  ->  import  ->  cli_run  ->  interchange  ->  store
    app  ->  shell  ->  commands  ->  errors  ->  console  ->  store
    cli_run  ->  errors (the message table)
    store  ->  platform  ->  base
base/ holds pure helpers every layer may use; platform/ holds the
interfaces; platform/linux implements them and may include nothing but
platform/ and base/. A folder may include itself and the layers below it.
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
    "shell": {"commands"},
    "interchange": {"store"},
    "cli_run": {"interchange", "errors"},
    "import": {"cli_run"},
    "cli": {"import"},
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
# The plain-row writers stand in cli/ but belong to the record output, whose
# library builds them (CMakeLists.txt).
PLACED = {"cli/plain_csv": "interchange", "cli/plain_rows": "interchange"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path: str) -> str | None:
    stem = path.rsplit(".", 1)[0]
    if stem in PLACED:
        return PLACED[stem]
    parts = path.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    faults = 0
    for source in sorted(root.glob("**/*")):
        if source.suffix not in (".h", ".cpp", ".inc") or not source.is_file():
            continue
        relative = source.relative_to(root).as_posix()
        layer = layer_of(relative)
        if layer not in ALLOWED:
            continue  # app/, tests/, bench/ and build trees may include anything
        for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1))
            if target is not None and target not in ALLOWED[layer]:
                print(f"{relative}:{number}: includes \"{match.group(1)}\", a layer above {layer}/")
                faults += 1
    if faults:
        print(f"{faults} include(s) point up a layer (see the layer picture in ARCHITECTURE.md)")
        return 1
    print("every include points down a layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
