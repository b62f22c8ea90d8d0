#!/usr/bin/python3
"""Prints the target of a Windows shortcut (.lnk) and its working folder, a line each:

    lnkparts.py FILE.lnk

Reads the parts of the Shell Link format that an installer writes: the link's
target from its LinkInfo (the Unicode local path when the header holds one, else
the ANSI one, taken as Windows-1254), the working folder from its string data.
A part that the file lacks prints as an empty line.
"""

import struct
import sys

HAS_ID_LIST = 0x1
HAS_LINK_INFO = 0x2
IS_UNICODE = 0x80
# The optional strings, in the order in which they follow the LinkInfo.
STRINGS = [(0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"), (0x40, "icon")]
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1
HEADER_SIZE = 0x4C


def parts(data):
    """The target and the working folder of a shortcut's bytes."""
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = HEADER_SIZE
    if flags & HAS_ID_LIST:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header, linkflags = struct.unpack_from("<III", data, pos)
        if linkflags & VOLUME_ID_AND_LOCAL_BASE_PATH:
            if header >= 0x24:
                at = pos + struct.unpack_from("<I", data, pos + 28)[0]
                target = data[at:].decode("utf-16-le", "replace").split("\0")[0]
            else:
                at = pos + struct.unpack_from("<I", data, pos + 16)[0]
                target = data[at:data.index(b"\0", at)].decode("cp1254")
        pos += size
    strings = {}
    width = 2 if flags & IS_UNICODE else 1
    for bit, name in STRINGS:
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            raw = data[pos:pos + count * width]
            pos += count * width
            strings[name] = raw.decode("utf-16-le" if width == 2 else "cp1254").rstrip("\0")
    return target, strings.get("folder", "")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: lnkparts.py FILE.lnk")
    with open(sys.argv[1], "rb") as file:
        print("\n".join(parts(file.read())))
