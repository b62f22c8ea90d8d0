#!/usr/bin/python3
"""scripts/lib/installedsettings.py: the installer's PELTA.dll against the sample."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
import installedsettings  # noqa: E402

SAMPLE = b"; ayar dosyas\xfd\r\n\r\n[ayar]\r\n\r\nveritabani=1\r\nip=dukkan.db\r\njetsifre=\r\n"
PATH = "Z:\\tmp\\Dükkan\\dukkan.db"
INSTALLED = b"; ayar dosyas\xfd\r\n[ayar]\r\nveritabani=1\r\nip=Z:\\tmp\\D\xfckkan\\dukkan.db\r\njetsifre=\r\n"

# Each case: the installed file, and the difference named (None: they agree).
CASES = {
    "ip set to the folder chosen, blank lines dropped": (INSTALLED, None),
    "the blank lines kept": (INSTALLED.replace(b"[ayar]\r\n", b"\r\n[ayar]\r\n\r\n"), None),
    "ip left as in the sample": (INSTALLED.replace(b"Z:\\tmp\\D\xfckkan\\dukkan.db", b"dukkan.db"),
                                 "expected b'ip=Z:\\\\tmp\\\\D\\xfckkan\\\\dukkan.db', found b'ip=dukkan.db'"),
    "ip in UTF-8": (INSTALLED.replace(b"D\xfckkan", "Dükkan".encode()), "found b'ip=Z:\\\\tmp\\\\D\\xc3\\xbckkan"),
    "another value changed": (INSTALLED.replace(b"veritabani=1", b"veritabani=2"),
                              "expected b'veritabani=1', found b'veritabani=2'"),
    "a line missing at the end": (INSTALLED.replace(b"jetsifre=\r\n", b""), "expected b'jetsifre=', found b''"),
    "a line added at the end": (INSTALLED + b"odbc=\r\n", "expected b'', found b'odbc='"),
    "LF line ends": (INSTALLED.replace(b"\r\n", b"\n"), "expected b'; ayar dosyas\\xfd', found"),
}


class InstalledSettingsTest(unittest.TestCase):
    def test_cases(self):
        for name, (installed, difference) in CASES.items():
            with self.subTest(name):
                found = installedsettings.difference(SAMPLE, installed, PATH)
                if difference is None:
                    self.assertIsNone(found)
                else:
                    self.assertIsNotNone(found)
                    self.assertIn(difference, found)


if __name__ == "__main__":
    unittest.main()
