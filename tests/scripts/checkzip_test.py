#!/usr/bin/python3
"""scripts/lib/checkzip.py: what the release checks in a Windows zip."""

import os
import shutil
import sys
import tempfile
import unittest
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
import checkzip  # noqa: E402
import zipfolder  # noqa: E402

GUIDE = """# Kılavuz

### Anahtarlar

| Anahtar | Veritabanı | Anlamı |
|---|---|---|
| `veritabani` | ikisi de | Türü. |
| `ip` | dosya | Yol. |
| `odbc` | ikisi de | Dize. |

### Sonra

| `notakey` | x | y |
"""

SETTINGS = "; ayar dosyası\r\n[ayar]\r\n; veritabani: türü\r\nveritabani=1\r\n; ip: yol\r\nip=dukkan.db\r\n" \
           "; odbc: dize\r\nodbc=\r\n"
BOM = b"\xef\xbb\xbf"
PICTURE = '<img src="data:image/png;base64,AAAA">'


def crlf(text):
    return BOM + text.replace("\n", "\r\n").encode("utf-8")


# A folder as the release stages it, in small.
GOOD = {
    "hizlikdv.exe": b"MZ exe",
    "hizlikdv.com": b"MZ com",
    "PELTA.dll": SETTINGS.encode("cp1254"),
    "dukkan.db": b"SQLite format 3\0...",
    "kullanim.html": f"<html>{PICTURE}{PICTURE}</html>".encode(),
    "BENİOKU.txt": crlf("Okuyun: kullanim.html\n"),
    "LICENSE.txt": crlf("MIT Lisansı — Türkçe özet. Kullanabilirsiniz.\n\nMIT License\n\nCopyright\n"),
    "THIRD-PARTY-NOTICES.txt": crlf("mingw-w64\nwinpthreads\nGCC RUNTIME LIBRARY EXCEPTION\nnlohmann-json\n"),
}

# Each case: the files that differ from GOOD (None: left out), and a problem named.
CASES = {
    "settings with a BOM": ({"PELTA.dll": BOM + GOOD["PELTA.dll"]}, "PELTA.dll: starts with a BOM"),
    "settings with LF line ends": ({"PELTA.dll": SETTINGS.replace("\r\n", "\n").encode("cp1254")},
                                   "PELTA.dll: not every line ends in CR LF"),
    "a key the guide does not list": ({"PELTA.dll": (SETTINGS + "; port: x\r\nport=1\r\n").encode("cp1254")},
                                      "PELTA.dll: keys"),
    "a key of the guide missing": ({"PELTA.dll": SETTINGS.replace("odbc=\r\n", "").encode("cp1254")},
                                   "PELTA.dll: keys"),
    "a key without its comment": ({"PELTA.dll": SETTINGS.replace("; ip: yol\r\n", "").encode("cp1254")},
                                  "PELTA.dll: no comment explains ip"),
    "a line that is no key": ({"PELTA.dll": (SETTINGS + "bozuk\r\n").encode("cp1254")},
                              "PELTA.dll: neither comment, section nor key: 'bozuk'"),
    "not set to the demo database": ({"PELTA.dll": SETTINGS.replace("ip=dukkan.db", "ip=C:\\x.mdb").encode("cp1254")},
                                     "PELTA.dll: not set to the demo database"),
    "a text without its BOM": ({"LICENSE.txt": GOOD["LICENSE.txt"][3:]}, "LICENSE.txt: no UTF-8 BOM"),
    "a text not in UTF-8": ({"BENİOKU.txt": BOM + b"kullanim.html \xfd\r\n"}, "BENİOKU.txt: not UTF-8"),
    "no pointer to the guide": ({"BENİOKU.txt": crlf("Okuyun.\n")}, "BENİOKU.txt: does not point to kullanim.html"),
    "another licence": ({"LICENSE.txt": crlf("GPL\n")}, "LICENSE.txt: not the MIT licence"),
    "the licence without its Turkish summary": ({"LICENSE.txt": crlf("MIT License\n\nCopyright\n")},
                                                "LICENSE.txt: no Turkish summary above the English text"),
    "notices without winpthreads": ({"THIRD-PARTY-NOTICES.txt": crlf("mingw-w64\n")},
                                    "THIRD-PARTY-NOTICES.txt: nothing on winpthreads"),
    "the guide's pictures beside it": ({"kullanim.html": b'<img src="label1-windows.png">'},
                                       "kullanim.html: the window's pictures are not embedded"),
    "no database": ({"dukkan.db": b"not a database"}, "dukkan.db: not an SQLite database"),
    "no program": ({"hizlikdv.com": b"#!/bin/sh"}, "hizlikdv.com: not a Windows program"),
    "a file missing": ({"kullanim.html": None}, "entries"),
    "a file too many": ({"notlar.txt": b"x"}, "entries"),
}


class CheckZipTest(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name

    def problems(self, changes={}, guide=GUIDE, zipped=None):
        """The problems found in a zip of GOOD with changes; zipped: the folder's files differ from the zip's."""
        folder = os.path.join(self.scratch, "hizlikdv-1.0-win32")
        shutil.rmtree(folder, ignore_errors=True)
        os.mkdir(folder)
        for name, data in {**GOOD, **changes}.items():
            if data is not None:
                with open(os.path.join(folder, name), "wb") as file:
                    file.write(data)
        target = folder + ".zip"
        zipfolder.pack(folder, target)
        for name, data in (zipped or {}).items():
            with open(os.path.join(folder, name), "wb") as file:
                file.write(data)
        return checkzip.check(folder, target, guide, list(GOOD))

    def test_a_good_zip(self):
        self.assertEqual(self.problems(), [])

    def test_cases(self):
        for name, (changes, problem) in CASES.items():
            with self.subTest(name):
                found = self.problems(changes)
                self.assertTrue(any(problem in line for line in found), found)

    def test_zip_differs_from_its_folder(self):
        found = self.problems(zipped={"dukkan.db": b"SQLite format 3\0changed"})
        self.assertEqual(found, [f"dukkan.db: differs from {self.scratch}/hizlikdv-1.0-win32/dukkan.db"])

    def test_a_name_not_marked_as_utf8(self):
        # Python marks every name that is not ASCII: the mark is taken off afterwards,
        # in each entry's local header (flags at offset 6) and central header (at 8).
        target = os.path.join(self.scratch, "unmarked.zip")
        with zipfile.ZipFile(target, "w") as archive:
            archive.writestr("hizlikdv/BENİOKU.txt", b"")
        with open(target, "rb") as file:
            data = bytearray(file.read())
        for signature, offset in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
            flags = data.index(signature) + offset
            data[flags:flags + 2] = (int.from_bytes(data[flags:flags + 2], "little") & ~0x800).to_bytes(2, "little")
        with open(target, "wb") as file:
            file.write(data)
        found = checkzip.Check()
        with zipfile.ZipFile(target) as archive:
            found.entries(archive, ["BENİOKU.txt"])
        self.assertTrue(any(line.endswith(": name not marked as UTF-8") for line in found.problems), found.problems)

    def test_a_guide_without_keys(self):
        found = self.problems(guide="# Kılavuz\n")
        self.assertIn('the guide lists no settings keys under "### Anahtarlar"', found)

    def test_guidekeys_reads_only_its_own_table(self):
        self.assertEqual(checkzip.guidekeys(GUIDE), ["veritabani", "ip", "odbc"])

    def test_the_sample_settings_document_the_guides_keys(self):
        # The release's sample, as it stages it, against the user's guide.
        with open(os.path.join(ROOT, "data", "windows", "pelta-ornek.ini"), encoding="utf-8") as file:
            sample = file.read().replace("\n", "\r\n").encode("cp1254")
        with open(os.path.join(ROOT, "docs", "kullanim.md"), encoding="utf-8") as file:
            keys = checkzip.guidekeys(file.read())
        found = checkzip.Check()
        found.settings(sample, keys)
        self.assertEqual(found.problems, [])


if __name__ == "__main__":
    unittest.main()
