#!/usr/bin/python3
"""scripts/lib/lnkparts.py: the target and working folder of a shortcut."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

LIB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib")
sys.path.insert(0, LIB)
import lnkparts  # noqa: E402


def shortcut(target=None, folder=None, name=None, unicode=True, unicodepath=True, idlist=False):
    """A Shell Link's bytes with the parts given, laid out as Windows writes them."""
    flags, body = 0x80 if unicode else 0, b""
    if idlist:
        flags |= 0x1
        items = bytes(12)
        body += struct.pack("<H", len(items)) + items
    if target is not None:
        flags |= 0x2
        if unicodepath:
            # A LinkInfo header of 0x24 bytes: the ANSI path empty, the Unicode one after it.
            ansi, wide = b"\0", target.encode("utf-16-le") + b"\0\0"
            info = struct.pack("<IIIIIIIII", 0, 0x24, 1, 0, 0x24, 0, 0, 0x24 + len(ansi), 0) + ansi + wide
        else:
            ansi = target.encode("cp1254") + b"\0"
            info = struct.pack("<IIIIIII", 0, 0x1C, 1, 0, 0x1C, 0, 0) + ansi
        body += struct.pack("<I", len(info)) + info[4:]
    for bit, text in [(0x4, name), (0x10, folder)]:
        if text is not None:
            flags |= bit
            body += struct.pack("<H", len(text)) + text.encode("utf-16-le" if unicode else "cp1254")
    header = struct.pack("<I", 0x4C) + bytes(16) + struct.pack("<I", flags)
    return header + bytes(0x4C - len(header)) + body


TARGET = "Z:\\tmp\\Dükkan\\hizlikdv.exe"
FOLDER = "Z:\\tmp\\Dükkan"

# Each case: the shortcut's bytes, and the target and folder read from them.
CASES = {
    "Unicode path and strings": (shortcut(TARGET, FOLDER), (TARGET, FOLDER)),
    "ANSI path and strings": (shortcut(TARGET, FOLDER, unicode=False, unicodepath=False), (TARGET, FOLDER)),
    "an item list before the path": (shortcut(TARGET, FOLDER, idlist=True), (TARGET, FOLDER)),
    "a description before the folder": (shortcut(TARGET, FOLDER, name="Hızlı KDV Değişimi"), (TARGET, FOLDER)),
    "no working folder": (shortcut(TARGET), (TARGET, "")),
    "no path, only an item list": (shortcut(folder=FOLDER, idlist=True), ("", FOLDER)),
}


class LnkPartsTest(unittest.TestCase):
    def test_cases(self):
        for name, (data, expected) in CASES.items():
            with self.subTest(name):
                self.assertEqual(lnkparts.parts(data), expected)

    def test_program_prints_a_line_each(self):
        with tempfile.NamedTemporaryFile(suffix=".lnk") as file:
            file.write(shortcut(TARGET, FOLDER))
            file.flush()
            said = subprocess.run([sys.executable, "-B", os.path.join(LIB, "lnkparts.py"), file.name],
                                  capture_output=True, text=True, encoding="utf-8", check=True)
        self.assertEqual(said.stdout, f"{TARGET}\n{FOLDER}\n")


if __name__ == "__main__":
    unittest.main()
