"""The layer check over a small tree of its own: each refusal names the
rule it breaks, and a tree that keeps the table passes.

Run: python3 check_layers_test.py path/to/scripts/check_layers.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None
TABLE = """# folder   includes
base
low        base
low/part   low
high       low/part
"""


class CheckLayersTest(unittest.TestCase):
    def tree(self, files, table=TABLE):
        root = tempfile.mkdtemp(prefix="layers-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", root]))
        with open(os.path.join(root, "layers.txt"), "w") as out:
            out.write(table)
        for name, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as out:
                out.write(text)
        return root

    def check(self, root):
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return done.returncode, done.stdout

    def test_includes_down_the_table_pass(self):
        root = self.tree({"high/a.cpp": '#include "high/a.h"\n#include "low/part/b.h"\n#include "base/c.h"\n',
                          "low/part/b.h": '#include "low/d.h"\n#include <string>\n'})
        self.assertEqual(self.check(root)[0], 0)

    def test_each_refusal_names_what_it_breaks(self):
        cases = [
            ("an include up a layer", {"low/part/b.cpp": '#include "high/a.h"\n'},
             "low/part/b.cpp:1: `low/part/` may not include `high/`"),
            ("a folder the table does not name", {"low/other/e.h": "\n"},
             "low/other/e.h: low/other/ is not in layers.txt"),
            ("an include of such a folder", {"high/a.cpp": '#include "nowhere/x.h"\n'},
             'high/a.cpp:1: includes "nowhere/x.h", whose folder is not in layers.txt'),
            ("an include without its folder", {"low/f.cpp": '#include "f.h"\n'},
             'low/f.cpp:1: includes "f.h" without its folder'),
            ("a system header in core code", {"low/g.cpp": "#include <unistd.h>\n"},
             "low/g.cpp:1: includes <unistd.h>, a system header outside platform/linux/"),
        ]
        for what, files, message in cases:
            with self.subTest(what):
                status, output = self.check(self.tree(files))
                self.assertEqual(status, 1, output)
                self.assertIn(message, output)

    def test_a_row_naming_a_folder_without_a_row_is_refused(self):
        status, output = self.check(self.tree({}, TABLE + "top   missing\n"))
        self.assertNotEqual(status, 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: check_layers_test.py path/to/check_layers.py [unittest options]")
    CHECKER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
