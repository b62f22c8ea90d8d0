#!/usr/bin/python3
"""Packs a release folder into a zip that unpacks to a folder hizlikdv:

    zipfolder.py FOLDER ZIP

Every entry is under hizlikdv/, the folder's own entry first and its files in
the order of their names. Python's zipfile marks a name that is not ASCII as
UTF-8 (Info-ZIP's zip leaves BENİOKU.txt to the reader's code page), which is
what Explorer and every unzip read rightly.
"""

import os
import sys
import zipfile

TOP = "hizlikdv/"


def pack(folder, target):
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        archive.write(folder, TOP)
        for name in sorted(os.listdir(folder)):
            archive.write(os.path.join(folder, name), TOP + name)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: zipfolder.py FOLDER ZIP")
    pack(*sys.argv[1:])
