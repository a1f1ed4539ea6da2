"""End-to-end test of printing to the system's default print queue through a
real print spooler: a private CUPS server (never the machine's own) with a
raw default queue whose backend keeps each job's bytes. DIALGUARD_PRINTER is
unset, so the program prints there.

Run: python3 tests/e2e/test_cups.py path/to/dialguard
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from private_cups import DefaultQueueCase  # noqa: E402
from harness import DialguardSession  # noqa: E402

BINARY = None
PROMPT = "[DIALGUARD]> "
HEADER = (b"DIALGUARD Version .01 by CORVANE Software\r\n"
          b"The Velmire BBS  555-010-4477\r\n\r\n\r\n")
LIST = b"5550101234\r\nAnn Lee\r\nQuill\r\n5550109876\r\nBo Tran\r\nKite\r\n"
LINES = (b"5550101234  Ann Lee                         Quill\r\n"
         b"5550109876  Bo Tran                         Kite\r\n")


class DefaultQueueTest(DefaultQueueCase, unittest.TestCase):
    def setUp(self):
        self.make_default_queue()
        self.cups.forget_captured_jobs()

    def started(self):
        workdir = tempfile.mkdtemp(prefix="dialguard-view-")
        self.addCleanup(shutil.rmtree, workdir, True)
        with open(os.path.join(workdir, "DGLIST.DAT"), "wb") as f:
            f.write(LIST)
        env = self.cups.client_env()
        env["DIALGUARD_PRINTER"] = ""  # empty counts as unset: the default queue
        session = DialguardSession(BINARY, rows=25, workdir=workdir, env=env)
        self.addCleanup(session.close)
        session.start()
        session.wait_for(lambda s: s.row_text(7).startswith(PROMPT))
        return session

    def start_printing(self, session):
        session.type(".v")
        session.enter()
        session.wait_for("[P]rinter")
        session.type("p")
        session.wait_for("Ready printer")
        session.type(" ")

    def test_the_listing_is_one_raw_job_of_exactly_its_bytes(self):
        session = self.started()
        self.start_printing(session)
        session.wait_for("End of File")
        session.type(" ")
        jobs = self.cups.captured_jobs(1)
        self.assertEqual(len(jobs), 1, self.cups.log_tail())
        self.assertEqual(jobs[0], HEADER + LINES)

    def test_a_queue_that_rejects_jobs_or_is_disabled_is_a_device_error(self):
        for command, undo in (("cupsreject", "cupsaccept"), ("cupsdisable", "cupsenable")):
            with self.subTest(command=command):
                self.cups.run(command, "listing")
                self.addCleanup(self.cups.run, undo, "listing")
                session = self.started()
                self.start_printing(session)
                screen = session.wait_for("ERROR - Device I/O", timeout=10)
                self.assertEqual(screen.row_trimmed(24).strip(), "[R]etry or [A]bort")
                # Once the queue takes jobs again, Retry prints the header line.
                self.cups.run(undo, "listing")
                session.type("r")
                session.wait_for("End of File", timeout=10)
                session.type(" ")
                self.assertEqual(self.cups.captured_jobs(1), [HEADER + LINES], self.cups.log_tail())
                self.cups.forget_captured_jobs()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_cups.py path/to/dialguard [unittest options]")
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
