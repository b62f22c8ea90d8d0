#!/usr/bin/python3
"""Checks a Windows release zip against its folder:

    checkzip.py FOLDER ZIP GUIDE NAME...

The zip must hold the folder's files NAME... and nothing else, under hizlikdv/,
each as in the folder, in the encodings that Windows expects: the sample
settings PELTA.dll in Windows-1254 with CR LF and no BOM, set to the demo
database beside the program, with a comment on each of its keys, which are
those that the user's guide GUIDE (docs/kullanim.md) lists under "Anahtarlar";
the texts in UTF-8 with a BOM and CR LF; the guide with its pictures inside.
Prints each problem and exits 1 when there is one.
"""

import re
import sys
import zipfile

TOP = "hizlikdv/"
BOM = b"\xef\xbb\xbf"
# How the Turkish summary of the licence (data/windows/lisans-ozet.txt) begins.
LICENCESUMMARY = "MIT Lisansı — Türkçe özet.".encode("utf-8")


def guidekeys(guide):
    """The settings keys that the guide's table under "### Anahtarlar" lists."""
    section = re.search(r"^### Anahtarlar\n(.*?)(?=^#|\Z)", guide, re.M | re.S)
    return re.findall(r"^\| `([^`]+)` \|", section.group(1), re.M) if section else []


class Check:
    def __init__(self):
        self.problems = []

    def lines(self, name, data):
        """The lines of a text that Windows reads, each ending in CR LF."""
        if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
            self.problems.append(f"{name}: not every line ends in CR LF")
        return data.split(b"\r\n")[:-1]

    def entries(self, archive, names):
        listed = sorted(archive.namelist())
        expected = sorted([TOP] + [TOP + name for name in names])
        if listed != expected:
            self.problems.append(f"entries {listed}, expected {expected}")
        for info in archive.infolist():
            if not info.filename.isascii() and not info.flag_bits & 0x800:
                self.problems.append(f"{info.filename}: name not marked as UTF-8")
        return {name[len(TOP):]: archive.read(name) for name in listed if not name.endswith("/")}

    def sameasfolder(self, folder, files):
        for name, data in files.items():
            with open(f"{folder}/{name}", "rb") as original:
                if original.read() != data:
                    self.problems.append(f"{name}: differs from {folder}/{name}")

    def settings(self, settings, known):
        if not known:
            self.problems.append("the guide lists no settings keys under \"### Anahtarlar\"")
        if settings.startswith(BOM):
            self.problems.append("PELTA.dll: starts with a BOM")
        keys = {}
        for raw in self.lines("PELTA.dll", settings):
            line = raw.decode("cp1254").strip()
            if not line or line.startswith(";") or line == "[ayar]":
                continue
            if "=" not in line:
                self.problems.append(f"PELTA.dll: neither comment, section nor key: {line!r}")
                continue
            key, value = line.split("=", 1)
            keys[key] = value
        if sorted(keys) != sorted(known):
            self.problems.append(f"PELTA.dll: keys {sorted(keys)}, the guide's {sorted(known)}")
        if keys.get("veritabani") != "1" or keys.get("ip") != "dukkan.db":
            self.problems.append("PELTA.dll: not set to the demo database dukkan.db beside the program")
        text = settings.decode("cp1254")
        for key in known:
            if f"; {key}:" not in text and f"; {key}," not in text:
                self.problems.append(f"PELTA.dll: no comment explains {key}")

    def texts(self, files):
        for name in ["BENİOKU.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"]:
            text = files.get(name, b"")
            if not text.startswith(BOM):
                self.problems.append(f"{name}: no UTF-8 BOM")
            self.lines(name, text)
            try:
                text.decode("utf-8")
            except UnicodeDecodeError:
                self.problems.append(f"{name}: not UTF-8")
        if b"kullanim.html" not in files.get("BENİOKU.txt", b""):
            self.problems.append("BENİOKU.txt: does not point to kullanim.html")
        licence = files.get("LICENSE.txt", b"")
        if b"MIT License\r\n" not in licence:
            self.problems.append("LICENSE.txt: not the MIT licence")
        elif not licence.startswith(BOM + LICENCESUMMARY):
            self.problems.append("LICENSE.txt: no Turkish summary above the English text")
        notices = files.get("THIRD-PARTY-NOTICES.txt", b"").decode("utf-8", "replace")
        for part in ["mingw-w64", "winpthreads", "GCC RUNTIME LIBRARY EXCEPTION", "nlohmann-json"]:
            if part not in notices:
                self.problems.append(f"THIRD-PARTY-NOTICES.txt: nothing on {part}")

    def others(self, files):
        # The guide opens on its own: its pictures inside, no file beside it needed.
        guide = files.get("kullanim.html", b"").decode("utf-8", "replace")
        if guide.count('<img src="data:image/png;base64,') < 2:
            self.problems.append("kullanim.html: the window's pictures are not embedded")
        beside = re.findall(r'(?:src|href)="([^"#:]+)"', guide)
        if beside:
            self.problems.append(f"kullanim.html: links to files beside it: {beside[:3]}")
        if not files.get("dukkan.db", b"").startswith(b"SQLite format 3\0"):
            self.problems.append("dukkan.db: not an SQLite database")
        for name in ["hizlikdv.exe", "hizlikdv.com"]:
            if not files.get(name, b"").startswith(b"MZ"):
                self.problems.append(f"{name}: not a Windows program")


def check(folder, target, guide, names):
    """The problems of the zip target made from folder, as sentences."""
    result = Check()
    with zipfile.ZipFile(target) as archive:
        files = result.entries(archive, names)
    result.sameasfolder(folder, files)
    result.settings(files.get("PELTA.dll", b""), guidekeys(guide))
    result.texts(files)
    result.others(files)
    return result.problems


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit("usage: checkzip.py FOLDER ZIP GUIDE NAME...")
    with open(sys.argv[3], encoding="utf-8") as file:
        guide = file.read()
    problems = check(sys.argv[1], sys.argv[2], guide, sys.argv[4:])
    for problem in problems:
        print(f"  {problem}", file=sys.stderr)
    sys.exit(1 if problems else 0)
