#!/usr/bin/python3
"""scripts/lib/zipfolder.py: the release's zip of a folder."""

import os
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
import zipfolder  # noqa: E402


class ZipFolderTest(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.folder = os.path.join(scratch.name, "hizlikdv-1.0-win32")
        self.zip = self.folder + ".zip"
        os.mkdir(self.folder)
        self.contents = {"hizlikdv.exe": b"MZ\x90\x00", "BENİOKU.txt": "BENİOKU\r\n".encode(), "dukkan.db": b""}
        for name, data in self.contents.items():
            with open(os.path.join(self.folder, name), "wb") as file:
                file.write(data)
        zipfolder.pack(self.folder, self.zip)

    def test_entries_under_one_folder_in_name_order(self):
        with zipfile.ZipFile(self.zip) as archive:
            self.assertEqual(archive.namelist(),
                             ["hizlikdv/", "hizlikdv/BENİOKU.txt", "hizlikdv/dukkan.db", "hizlikdv/hizlikdv.exe"])
            for name, data in self.contents.items():
                self.assertEqual(archive.read("hizlikdv/" + name), data, name)

    def test_names_marked_as_utf8_and_files_deflated(self):
        with zipfile.ZipFile(self.zip) as archive:
            readme = archive.getinfo("hizlikdv/BENİOKU.txt")
            self.assertTrue(readme.flag_bits & 0x800)
            self.assertEqual(readme.compress_type, zipfile.ZIP_DEFLATED)
            self.assertTrue(archive.getinfo("hizlikdv/").is_dir())

    def test_a_second_pack_makes_the_same_zip(self):
        with open(self.zip, "rb") as file:
            first = file.read()
        os.remove(self.zip)
        zipfolder.pack(self.folder, self.zip)
        with open(self.zip, "rb") as file:
            self.assertEqual(file.read(), first)


if __name__ == "__main__":
    unittest.main()
