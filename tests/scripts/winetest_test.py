#!/usr/bin/python3
"""scripts/lib/winetest: which failures of a test program under Wine get a second run."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

LIB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib")
WINETEST = os.path.join(LIB, "winetest")

# A stand-in for Wine and a test program: each run takes the next of its
# scripted endings (output, error output, status), the last one again when the
# script runs out, and counts its runs in a file.
FAKE = """
import json, sys
state, endings = sys.argv[1], json.loads(sys.argv[2])
try:
    runs = int(open(state).read())
except FileNotFoundError:
    runs = 0
open(state, "w").write(str(runs + 1))
out, err, status = endings[min(runs, len(endings) - 1)]
sys.stdout.write(out)
sys.stderr.write(err)
sys.exit(status)
"""

SILENT = ["", "", 3]
PASSED = ["[  PASSED  ] 1 test.\n", "", 0]
FAILED = ["[  FAILED  ] Suite.Case\n", "", 1]
# Wine's own process killed by SIGSEGV as the program ends, after its report.
PASSEDTHENSEGV = ["[  PASSED  ] 1 test.\n", "Segmentation fault\n", 139]
FAILEDTHENSEGV = ["[  PASSED  ] 0 tests.\n[  FAILED  ] Suite.Case\n", "Segmentation fault\n", 139]

SILENTRETRY = "retry Suite.Case: test_app.exe ended with status 3 and wrote nothing"
SEGVRETRY = "retry Suite.Case: Wine's own process was killed by SIGSEGV as test_app.exe ended"

# Each case: the fake program's endings; the status, output and runs expected;
# the retry told, if any.
CASES = {
    "silent failure, then a pass": ([SILENT, PASSED], 0, PASSED[0], 2, SILENTRETRY),
    "failure with output": ([FAILED, PASSED], 1, FAILED[0], 1, None),
    "failure with error output only": ([["", "wine: could not load\n", 1], PASSED], 1, "", 1, None),
    "silent failure twice": ([SILENT, SILENT, PASSED], 3, "", 2, SILENTRETRY),
    "silent failure, then a failure with output": ([SILENT, FAILED], 1, FAILED[0], 2, SILENTRETRY),
    "pass without output": ([["", "", 0], FAILED], 0, "", 1, None),
    # Output is passed on as it comes: both runs' reports are there.
    "host crash after all passed, then a pass": ([PASSEDTHENSEGV, PASSED], 0, PASSED[0] * 2, 2, SEGVRETRY),
    "host crash after all passed, twice": ([PASSEDTHENSEGV], 139, PASSED[0] * 2, 2, SEGVRETRY),
    "host crash after a failure": ([FAILEDTHENSEGV, PASSED], 139, FAILEDTHENSEGV[0], 1, None),
    "another status after all passed": ([["[  PASSED  ] 1 test.\n", "", 134], PASSED], 134, PASSED[0], 1, None),
}


def read(path):
    """The text of a file, empty when there is none."""
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except FileNotFoundError:
        return ""


class WineTest(unittest.TestCase):
    def run_fake(self, endings, *arguments):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        state, log = os.path.join(folder.name, "runs"), os.path.join(folder.name, "retries.log")
        command = [WINETEST, "--log", log, "--", sys.executable, "-c", FAKE, state,
                   json.dumps(endings), "test_app.exe", *arguments]
        result = subprocess.run(command, capture_output=True, text=True)
        return result, int(read(state) or 0), read(log)

    def test_cases(self):
        for name, (endings, status, out, runs, retried) in CASES.items():
            with self.subTest(name):
                result, ran, logged = self.run_fake(endings, "--gtest_filter=Suite.Case")
                self.assertEqual(result.returncode, status)
                self.assertEqual(result.stdout, out)
                self.assertEqual(ran, runs)
                if retried:
                    # Said once, with the test's name and the reason, on standard error and in the log.
                    self.assertEqual(logged.count("\n"), 1, logged)
                    self.assertIn(retried, logged)
                    self.assertIn(logged, result.stderr)
                else:
                    self.assertEqual(logged, "")
                    self.assertNotIn("retry", result.stderr)

    def test_error_output_is_passed_on(self):
        result, _, _ = self.run_fake([["", "wine: could not load\n", 1]], "--gtest_filter=Suite.Case")
        self.assertEqual(result.stderr, "wine: could not load\n")

    def test_listing_of_the_tests_is_named_so(self):
        _, _, logged = self.run_fake([SILENT, ["Suite.\n  Case\n", "", 0]], "--gtest_list_tests")
        self.assertIn("retry the list of tests of test_app.exe:", logged)

    def test_wrong_arguments(self):
        result = subprocess.run([WINETEST, "program.exe"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 64)
        self.assertIn("usage:", result.stderr)


if __name__ == "__main__":
    unittest.main()
