"""The recipes as docs/bbs-recipes.md prints them, so that the tests run
exactly what a sysop pastes: the fenced code blocks of one BBS's section,
found by their first line."""

import os
import re

DOC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "bbs-recipes.md")


def section(heading):
    """The text under the '## heading' line, up to the next '## '."""
    with open(DOC, encoding="utf-8") as f:
        text = f.read()
    match = re.search(rf"(?ms)^## {re.escape(heading)}\n(.*?)(?=^## |\Z)", text)
    if match is None:
        raise AssertionError(f"{DOC} has no section '## {heading}'")
    return match.group(1)


def block(heading, first_line):
    """The fenced code block in that section whose first line begins with
    first_line."""
    for body in re.findall(r"(?ms)^```[a-z]*\n(.*?)^```\n", section(heading)):
        if body.startswith(first_line):
            return body
    raise AssertionError(f"{DOC}, '## {heading}': no code block begins with {first_line!r}")


def indented_line(heading, start):
    """The indented (code) line of that section beginning with start."""
    for line in section(heading).splitlines():
        if line.startswith("    ") and line.strip().startswith(start):
            return line.strip()
    raise AssertionError(f"{DOC}, '## {heading}': no indented line begins with {start!r}")
