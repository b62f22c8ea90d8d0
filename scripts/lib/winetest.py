#!/usr/bin/python3
"""Runs a Windows test program under Wine for ctest, retrying the one failure
known of Wine itself:

    winetest.py --log FILE -- RUNNER... PROGRAM.exe [ARGUMENTS...]

Now and then, mostly in a prefix just made, Wine ends a program at its start,
before the program's own code runs: it fails and has written nothing at all. A
GoogleTest program always writes something once it runs (its banner, the
filter, the test's lines), so a test program that fails in silence never got to
run: it is run once more. Any other failure stands, and so does a second
silence. Each retry is said on standard error and added to FILE, which
scripts/test-windows shows after the run (ctest shows a passing test's output
to nobody).

The output is passed on as it comes, so that a test that ctest stops at its
timeout keeps what it wrote until then.
"""

import os
import selectors
import subprocess
import sys


def program(command):
    """The Windows program of a command: its first part that names an .exe."""
    return next((part for part in command if part.lower().endswith(".exe")), command[0])


def testname(command):
    """The test that a command runs, as ctest names it."""
    for part in command:
        if part.startswith("--gtest_filter="):
            return part[len("--gtest_filter="):]
    name = os.path.basename(program(command))
    return f"the list of tests of {name}" if "--gtest_list_tests" in command else name


def forward(command):
    """Runs command with its output passed on; returns its status and whether it wrote anything."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    targets = {process.stdout.fileno(): sys.stdout.buffer, process.stderr.fileno(): sys.stderr.buffer}
    wrote = False
    with selectors.DefaultSelector() as selector:
        for descriptor in targets:
            selector.register(descriptor, selectors.EVENT_READ)
        # Until the program ends, then what it left in the pipes: a Wine service that it
        # started may hold them open long after it ended.
        while selector.get_map():
            ended = process.poll() is not None
            events = selector.select(timeout=0 if ended else 0.5)
            if ended and not events:
                break
            for key, _ in events:
                data = os.read(key.fd, 65536)
                if not data:
                    selector.unregister(key.fd)
                    continue
                wrote = True
                targets[key.fd].write(data)
                targets[key.fd].flush()
    process.stdout.close()
    process.stderr.close()
    return process.wait(), wrote


def run(log, command):
    status, wrote = forward(command)
    if status == 0 or wrote:
        return status
    line = (f"winetest: retry {testname(command)}: {os.path.basename(program(command))} ended with status "
            f"{status} and wrote nothing, as Wine does now and then before a program starts\n")
    sys.stderr.write(line)
    sys.stderr.flush()
    with open(log, "a", encoding="utf-8") as file:
        file.write(line)
    status, _ = forward(command)
    return status


def main(arguments):
    if len(arguments) < 4 or arguments[0] != "--log" or arguments[2] != "--":
        sys.stderr.write("usage: winetest.py --log FILE -- RUNNER... PROGRAM.exe [ARGUMENTS...]\n")
        return 64
    status = run(arguments[1], arguments[3:])
    # A program ended by a signal: the shell's form of its status.
    return 128 - status if status < 0 else status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
