#!/usr/bin/python3
"""Checks the settings file that an installer wrote against the release's sample:

    installedsettings.py SAMPLE INSTALLED PATH

The installed PELTA.dll must be the sample line for line, but for ip, which
names PATH (the demo database in the folder chosen) in the ANSI code page,
Windows-1254. Blank lines do not count: Wine's profile routine drops them when
it writes, Windows keeps them. Exits 1 and names the first difference when they
differ.
"""

import sys


def lines(data):
    return [line for line in data.split(b"\r\n") if line]


def difference(sample, installed, path):
    """The first line that differs, as a sentence, or None."""
    want = [b"ip=" + path.encode("cp1254") if line.startswith(b"ip=") else line for line in lines(sample)]
    got = lines(installed)
    for expected, found in zip(want + [b""] * len(got), got + [b""] * len(want)):
        if expected != found:
            return f"expected {expected!r}, found {found!r}"
    return None


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: installedsettings.py SAMPLE INSTALLED PATH")
    with open(sys.argv[1], "rb") as sample, open(sys.argv[2], "rb") as installed:
        problem = difference(sample.read(), installed.read(), sys.argv[3])
    if problem:
        print(f"  {problem}", file=sys.stderr)
        sys.exit(1)
