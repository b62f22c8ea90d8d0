#!/usr/bin/python3
"""A small TDS 7.4 server for the tests, with real SQLite files behind it.

    tdspeer.py --database NAME=FILE [--database NAME=FILE ...] --login USER:PASSWORD
               --log FILE [--deny TEXT ...] [--stall TEXT ...] [--drop-commit N:before|after]
               [--port-file FILE --stop-file FILE]

Listens on a free loopback port and prints "port N" on its first line. It ends
when its standard input closes, so that it never outlives the test that started
it; with --port-file and --stop-file it tells its port in a file and ends when
the stop file appears or its folder goes. Every connection gets a thread of its own; SQLite's locking keeps them apart.

What a client meets:
- PRELOGIN: no encryption.
- LOGIN7: the user and password of --login (else error 18456), the database of
  the login or the first of --database (an unknown one: error 4060). Windows
  sign-in is refused with 18452, as a server outside the client's domain does.
- SQL batches: the few T-SQL forms that drivers send at login (SET options,
  SET TEXTSIZE, SELECT @@SPID, USE) and the transaction statements are handled
  here; anything else runs on the SQLite file of the current database, and comes
  back as a row count or as rows (INT, FLOAT, VARBINARY and NVARCHAR columns). SQLite's
  "no such table" becomes error 208.
- Remote procedure calls of sp_executesql, which is how a driver sends a
  statement with bound parameters: the statement (its markers named @P1,
  @P2, ...) runs on the SQLite file with the values bound, as a batch's would,
  and is answered the same way inside the procedure's own DONEPROC.
- A statement that holds a --deny text fails with 229 (permission denied on the
  table it names); one that holds a --stall text is not answered until the
  client sends ATTENTION (a command timeout or a cancel), and then only with
  DONE_ATTN: it changes nothing.
- Remote procedure calls of sp_pkeys and sp_special_columns, which a driver
  makes for SQLPrimaryKeys and SQLSpecialColumns: answered from the primary key
  of the SQLite table alone (the best row identifier with SCOPE 0, as SQL
  Server gives it); a table without one, or one that is not there, has no rows.
- Transaction manager requests (begin, commit, rollback) and SET
  IMPLICIT_TRANSACTIONS map to SQLite transactions.
- With --drop-commit N:before or N:after, the N-th commit of an open
  transaction (counted over all connections, request or statement) loses the
  line: the peer closes the connection without an answer, having rolled the
  transaction back (before) or committed it (after). The client cannot tell
  which.

The log has one line per event, "CONNECTION<TAB>EVENT<TAB>TEXT", with backslash,
tab, CR and LF in TEXT written as \\\\, \\t, \\r and \\n. Events: connect, login (the
user), loginfailed (the user), database (the name, at login and on USE),
batch (the SQL text exactly as sent), rpc (the statement of an sp_executesql
call, followed by one parameter event per value: "@P1=" and the value as
valuetext() writes it), catalogue (the procedure's name, followed by a
parameter event per value, with its name as the driver sent it), attention, begin, commit, rollback
(TEXT: "request" for a transaction manager request, "sql" for a statement,
"implicit" for a transaction that IMPLICIT_TRANSACTIONS opened), implicit
(ON or OFF), error (number and text), drop (before or after: the line that
--drop-commit cut), disconnect.

The module can also be imported: Peer(...).start() serves in threads of the
calling process and returns the port.
"""

import argparse
import os
import re
import socket
import sqlite3
import struct
import sys
import threading
import time

# Packet types
SQLBATCH, RPC, REPLY, ATTENTION, TRANSACTION, LOGIN7, PRELOGIN = 0x01, 0x03, 0x04, 0x06, 0x0E, 0x10, 0x12

# Tokens
RETURNSTATUS, COLMETADATA, ERROR, INFO, LOGINACK, ROW, ENVCHANGE, DONE, DONEPROC, DONEINPROC = (
    0x79, 0x81, 0xAA, 0xAB, 0xAD, 0xD1, 0xE3, 0xFD, 0xFE, 0xFF)

DONE_FINAL, DONE_MORE, DONE_ERROR, DONE_COUNT, DONE_ATTN = 0x00, 0x01, 0x02, 0x10, 0x20
CMD_SELECT, CMD_UPDATE = 0xC1, 0xC5

INTN, FLTN, NVARCHAR, BIGVARBINARY = 0x26, 0x6D, 0xE7, 0xA5

# Turkish_CI_AS: the LCID 0x041F with case insensitivity, a Windows collation.
COLLATION = bytes([0x1F, 0x04, 0xD0, 0x00, 0x00])

PACKET_SIZE = 4096
STALL_LIMIT = 120  # seconds a stalled statement waits for ATTENTION at most


def ucs2(text):
    return text.encode("utf-16-le")


def b_varchar(text):
    return bytes([len(text)]) + ucs2(text)


def us_varchar(text):
    return struct.pack("<H", len(text)) + ucs2(text)


def done(status=DONE_FINAL, command=0, rows=0):
    return struct.pack("<BHHQ", DONE, status, command, rows)


def envchange(kind, new, old):
    body = bytes([kind]) + new + old
    return struct.pack("<BH", ENVCHANGE, len(body)) + body


def message(token, number, state, severity, text, server="tdspeer"):
    body = (struct.pack("<iBB", number, state, severity) + us_varchar(text) + b_varchar(server)
            + b_varchar("") + struct.pack("<i", 1))
    return struct.pack("<BH", token, len(body)) + body


def error(number, severity, text, state=1):
    return message(ERROR, number, state, severity, text)


def info(number, text):
    return message(INFO, number, 1, 0, text)


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n"))


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "r": "\r", "t": "\t"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def readlog(path):
    """The log as (connection, event, text) tuples, in order."""
    with open(path, encoding="utf-8", newline="\n") as log:
        lines = log.read().split("\n")
    return [(int(c), event, unescape(text)) for c, event, text in
            (line.split("\t", 2) for line in lines if line.count("\t") >= 2)]


class SqlError(Exception):
    def __init__(self, number, severity, text):
        super().__init__(text)
        self.number, self.severity, self.text = number, severity, text


# ---- result sets ----

def columntype(values):
    present = [v for v in values if v is not None]
    if present and all(isinstance(v, int) and not isinstance(v, bool) for v in present):
        fits = all(-2**31 <= v < 2**31 for v in present)
        return (INTN, 4 if fits else 8)
    if present and all(isinstance(v, (int, float)) for v in present):
        return (FLTN, 8)
    if present and all(isinstance(v, bytes) for v in present):
        return (BIGVARBINARY, 8000)
    return (NVARCHAR, 8000)


def colmetadata(names, types):
    out = struct.pack("<BH", COLMETADATA, len(names))
    for name, (kind, size) in zip(names, types):
        out += struct.pack("<IHB", 0, 0x0001, kind)  # user type, flags (nullable), type
        if kind == NVARCHAR:
            out += struct.pack("<H", size) + COLLATION
        elif kind == BIGVARBINARY:
            out += struct.pack("<H", size)
        else:
            out += bytes([size])
        out += b_varchar(name)
    return out


def row(values, types):
    out = bytes([ROW])
    for value, (kind, size) in zip(values, types):
        if kind == NVARCHAR:
            if value is None:
                out += b"\xff\xff"
            else:
                data = ucs2(value if isinstance(value, str) else repr(value) if isinstance(value, float) else str(value))
                out += struct.pack("<H", len(data)) + data
        elif kind == BIGVARBINARY:
            out += b"\xff\xff" if value is None else struct.pack("<H", len(value)) + value
        elif value is None:
            out += b"\x00"
        elif kind == INTN:
            out += bytes([size]) + struct.pack("<i" if size == 4 else "<q", value)
        else:
            out += bytes([8]) + struct.pack("<d", float(value))
    return out


# ---- the T-SQL that is handled here rather than by SQLite ----

IDENTIFIER = r'(\[(?:[^\]]|\]\])*\]|"(?:[^"]|"")*"|[^\s;\[\]"]+)'
TRAN = r"(?:\s+tran(?:saction)?)?"
FORMS = [
    ("textsize", re.compile(r"\s*set\s+textsize\s+-?\d+\s*;?", re.I)),
    ("spid", re.compile(r"\s*select\s+@@spid(?:\s+(?:as\s+)?(?!(?:use|set|select|if|begin|commit|rollback)\b)\w+)?"
                        r"\s*;?", re.I)),
    ("use", re.compile(r"\s*use\s+" + IDENTIFIER + r"\s*;?", re.I)),
    ("implicit", re.compile(r"\s*set\s+implicit_transactions\s+(on|off)\s*;?", re.I)),
    ("set", re.compile(r"\s*set\s+transaction\s+isolation\s+level\s+"
                       r"(?:read\s+uncommitted|read\s+committed|repeatable\s+read|serializable|snapshot)\s*;?", re.I)),
    ("set", re.compile(r"\s*set\s+\w+(?:\s*,\s*\w+)*\s+(?:on|off|-?\d+|\w+)\s*;?", re.I)),
    ("begin", re.compile(r"\s*begin\s+tran(?:saction)?\s*;?", re.I)),
    ("commit", re.compile(r"\s*(?:if\s+@@trancount\s*>\s*0\s+)?commit" + TRAN + r"(\s+begin\s+tran(?:saction)?)?\s*;?", re.I)),
    ("rollback", re.compile(r"\s*(?:if\s+@@trancount\s*>\s*0\s+)?rollback" + TRAN + r"(\s+begin\s+tran(?:saction)?)?\s*;?", re.I)),
]


def unquote(identifier):
    if identifier.startswith("["):
        return identifier[1:-1].replace("]]", "]")
    if identifier.startswith('"'):
        return identifier[1:-1].replace('""', '"')
    return identifier


def statements(text):
    """The batch as (form, match or SQL text) pieces, in order."""
    pieces = []
    rest = text
    while rest.strip():
        for form, pattern in FORMS:
            found = pattern.match(rest)
            # A form is a whole statement: what follows must start a new one.
            if found and (found.end() == len(rest) or rest[found.end() - 1] in " \t\r\n;"):
                pieces.append((form, found))
                rest = rest[found.end():]
                break
        else:
            pieces.append(("sql", rest))
            break
    return pieces


def touchedtable(sql):
    found = re.search(r"\b(?:update|into|from)\s+" + IDENTIFIER, sql, re.I)
    return unquote(found.group(1)) if found else "?"


def sqlerror(exception, sql):
    text = str(exception)
    missing = re.match(r"no such table: (\S+)", text)
    if missing:
        return SqlError(208, 16, "Invalid object name '%s'." % missing.group(1))
    column = re.match(r"no such column: (\S+)", text)
    if column:
        return SqlError(207, 16, "Invalid column name '%s'." % column.group(1))
    if "locked" in text or "busy" in text:
        return SqlError(1222, 16, "Lock request time out period exceeded.")
    return SqlError(102, 15, "Incorrect syntax near '%s': %s" % (sql.strip()[:20], text))


# ---- remote procedure calls ----
#
# A statement with bound parameters arrives from FreeTDS as a call of
# sp_executesql (procedure id 10): its first parameter is the statement, whose
# markers the driver has renamed @P1, @P2, ...; the second declares their types;
# the rest are the values. Only the types that drivers send for parameters are
# read here.

SP_EXECUTESQL = 10
# The catalogue procedures that drivers call by name, and their parameters in order.
CATALOGUE = {
    "sp_pkeys": ("@table_name", "@table_owner", "@table_qualifier"),
    "sp_special_columns": ("@table_name", "@table_owner", "@table_qualifier", "@col_type", "@scope", "@nullable",
                           "@ODBCVer"),
}

# Types whose length is fixed by the type, and their lengths.
FIXED = {0x1F: 0, 0x30: 1, 0x32: 1, 0x34: 2, 0x38: 4, 0x7F: 8, 0x3B: 4, 0x3E: 8}
NCHARS = (0xE7, 0xEF, 0x63)              # NVARCHAR, NCHAR, NTEXT: UTF-16 texts
CHARS = (0xA7, 0xAF, 0x23)               # VARCHAR, CHAR, TEXT: texts in the collation's code page
BINARIES = (0xA5, 0xAD, 0x22)            # VARBINARY, BINARY, IMAGE


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, count):
        part = self.data[self.at:self.at + count]
        if len(part) < count:
            raise SqlError(8009, 16, "The RPC request is cut short.")
        self.at += count
        return part

    def unpack(self, form):
        return struct.unpack(form, self.take(struct.calcsize(form)))[0]

    def done(self):
        return self.at >= len(self.data)


def plp(reader):
    """A value sent in parts (a MAX type): None for NULL."""
    total = reader.unpack("<Q")
    if total == 0xFFFFFFFFFFFFFFFF:
        return None
    data = b""
    while True:
        length = reader.unpack("<I")
        if length == 0:
            return data
        data += reader.take(length)


def parametervalue(reader):
    """One parameter's TYPE_INFO and value, as the Python value that SQLite binds."""
    kind = reader.unpack("<B")
    if kind in FIXED:
        raw = reader.take(FIXED[kind])
        return decodenumber(kind, raw)
    if kind in (0x26, 0x68, 0x6D):       # INTN, BITN, FLTN: a length byte, then the value
        reader.unpack("<B")
        length = reader.unpack("<B")
        raw = reader.take(length)
        return None if length == 0 else decodenumber({0x26: 0x7F, 0x68: 0x32, 0x6D: 0x3E}[kind], raw)
    if kind in (0x63, 0x23, 0x22):       # NTEXT, TEXT, IMAGE: long lengths
        reader.unpack("<I")
        if kind != 0x22:
            reader.take(5)
        length = reader.unpack("<i")
        raw = None if length < 0 else reader.take(length)
    elif kind in NCHARS + CHARS + BINARIES:
        size = reader.unpack("<H")
        if kind not in BINARIES:
            reader.take(5)               # the collation
        if size == 0xFFFF:
            raw = plp(reader)
        else:
            length = reader.unpack("<H")
            raw = None if length == 0xFFFF else reader.take(length)
    else:
        raise SqlError(8016, 16, "The peer cannot read a parameter of type 0x%02X." % kind)
    if raw is None:
        return None
    if kind in NCHARS:
        return raw.decode("utf-16-le")
    if kind in CHARS:
        return raw.decode("cp1254")
    return bytes(raw)


def decodenumber(kind, raw):
    if kind == 0x1F:
        return None
    if kind in (0x3B, 0x3E):
        return struct.unpack("<f" if kind == 0x3B else "<d", raw)[0]
    return int.from_bytes(raw, "little", signed=kind != 0x30)


def rpccall(data):
    """The procedure of an RPC request and its parameters as (name, value) pairs."""
    total = struct.unpack_from("<I", data)[0] if len(data) >= 4 else 0
    reader = Reader(data[total:] if 4 <= total <= len(data) else data)
    namelength = reader.unpack("<H")
    procedure = reader.unpack("<H") if namelength == 0xFFFF else reader.take(2 * namelength).decode("utf-16-le")
    reader.unpack("<H")                  # option flags
    parameters = []
    while not reader.done():
        name = reader.take(2 * reader.unpack("<B")).decode("utf-16-le")
        reader.unpack("<B")              # status flags
        parameters.append((name, parametervalue(reader)))
    return procedure, parameters


def valuetext(value):
    """A parameter's value as the log shows it: NULL, digits, N'text', 0xHEX."""
    if value is None:
        return "NULL"
    if isinstance(value, bytes):
        return "0x" + value.hex().upper()
    if isinstance(value, str):
        return "N'" + value.replace("'", "''") + "'"
    return repr(value)


# ---- one client ----

class Disconnected(Exception):
    pass


class Session(threading.Thread):
    def __init__(self, peer, sock, number):
        super().__init__(daemon=True)
        self.peer, self.sock, self.number = peer, sock, number
        self.spid = 50 + number
        self.packetid = 0
        self.database = None
        self.db = None
        self.transaction = False
        self.implicit = False
        self.descriptor = 0

    def log(self, event, text=""):
        self.peer.log(self.number, event, text)

    # -- packets --

    def receiveexactly(self, count):
        data = b""
        while len(data) < count:
            part = self.sock.recv(count - len(data))
            if not part:
                raise Disconnected()
            data += part
        return data

    def receive(self, timeout=None):
        """One message: its packet type and its data. None when timeout passed first."""
        self.sock.settimeout(timeout)
        try:
            header = self.receiveexactly(8)
        except socket.timeout:
            return None
        finally:
            self.sock.settimeout(None)
        kind, status, length = struct.unpack(">BBH", header[:4])
        data = self.receiveexactly(length - 8)
        while not status & 0x01:
            header = self.receiveexactly(8)
            _, status, length = struct.unpack(">BBH", header[:4])
            data += self.receiveexactly(length - 8)
        return kind, data

    def send(self, data, kind=REPLY):
        room = PACKET_SIZE - 8
        chunks = [data[i:i + room] for i in range(0, len(data), room)] or [b""]
        out = b""
        for i, chunk in enumerate(chunks):
            last = i == len(chunks) - 1
            self.packetid = (self.packetid + 1) % 256
            out += struct.pack(">BBHHBB", kind, 1 if last else 0, len(chunk) + 8, self.spid, self.packetid, 0)
            out += chunk
        self.sock.sendall(out)

    # -- the conversation --

    def run(self):
        self.log("connect")
        try:
            while True:
                kind, data = self.receive()
                if kind == PRELOGIN:
                    self.prelogin()
                elif kind == LOGIN7:
                    if not self.login(data):
                        break
                elif self.db is None:
                    break  # nothing but a login before the login
                elif kind == SQLBATCH:
                    self.batch(data)
                elif kind == RPC:
                    self.rpc(data)
                elif kind == TRANSACTION:
                    self.transactionrequest(data)
                elif kind == ATTENTION:
                    self.log("attention")
                    self.send(done(DONE_ATTN))
                else:
                    self.send(error(0, 20, "Unsupported request %d." % kind) + done(DONE_ERROR))
        except (Disconnected, ConnectionError, OSError):
            pass
        finally:
            if self.db is not None:
                self.db.close()
            self.sock.close()
            self.log("disconnect")

    def prelogin(self):
        options = [(0, bytes([16, 0, 0x10, 0x00, 0, 0])),  # version
                   (1, bytes([2])),                         # encryption: not supported
                   (2, bytes([0])),                         # instance: matches
                   (3, b""),                                # thread id
                   (4, bytes([0]))]                         # MARS off
        offset = len(options) * 5 + 1
        head, body = b"", b""
        for token, value in options:
            head += struct.pack(">BHH", token, offset + len(body), len(value))
            body += value
        self.send(head + b"\xff" + body)

    def login(self, data):
        flags2 = data[25]

        def field(index):
            offset, count = struct.unpack_from("<HH", data, 36 + 4 * index)
            return data[offset:offset + 2 * count]

        user = field(1).decode("utf-16-le")
        password = bytes(((b ^ 0xA5) << 4 & 0xF0) | ((b ^ 0xA5) >> 4) for b in field(2)).decode("utf-16-le")
        database = field(8).decode("utf-16-le") or self.peer.defaultdatabase
        if flags2 & 0x80:
            self.log("loginfailed", "(Windows)")
            return self.refuse(error(18452, 14, "Login failed. The login is from an untrusted domain "
                                                "and cannot be used with Integrated authentication."))
        if (user, password) != self.peer.login:
            self.log("loginfailed", user)
            return self.refuse(error(18456, 14, "Login failed for user '%s'." % user))
        if database not in self.peer.databases:
            self.log("loginfailed", user)
            return self.refuse(error(4060, 11, 'Cannot open database "%s" requested by the login. '
                                               "The login failed." % database)
                               + error(18456, 14, "Login failed for user '%s'." % user))
        self.log("login", user)
        tokens = self.usedatabase(database)
        tokens += envchange(7, bytes([len(COLLATION)]) + COLLATION, b"\x00")
        name = "TDS test peer"
        ack = bytes([1]) + bytes([0x74, 0x00, 0x00, 0x04]) + b_varchar(name) + bytes([16, 0, 0x10, 0x00])
        tokens += struct.pack("<BH", LOGINACK, len(ack)) + ack
        tokens += envchange(4, b_varchar(str(PACKET_SIZE)), b_varchar(str(PACKET_SIZE)))
        self.send(tokens + done())
        return True

    def refuse(self, tokens):
        self.log("error", self.peer.describe(tokens))
        self.send(tokens + done(DONE_ERROR))
        return False

    def usedatabase(self, name):
        if name not in self.peer.databases:
            raise SqlError(911, 16, 'Database \'%s\' does not exist. Make sure that the name is entered correctly.'
                           % name)
        if self.transaction:
            self.endtransaction("ROLLBACK")
        if self.db is not None:
            self.db.close()
        old = self.database or "master"
        self.db = sqlite3.connect(self.peer.databases[name], isolation_level=None, timeout=10,
                                  check_same_thread=False)
        self.database = name
        self.log("database", name)
        return (envchange(1, b_varchar(name), b_varchar(old))
                + info(5701, "Changed database context to '%s'." % name))

    # -- transactions --

    def begin(self, how):
        self.db.execute("BEGIN")
        self.transaction = True
        self.descriptor += 1
        self.log("begin", how)
        return envchange(8, bytes([8]) + struct.pack("<Q", self.descriptor), b"\x00")

    def endtransaction(self, verb, how="sql"):
        tokens = b""
        if self.transaction and verb == "COMMIT" and self.peer.dropnow():
            self.drop(how)
        if self.transaction:
            self.db.execute(verb)
            self.transaction = False
            tokens = envchange(9 if verb == "COMMIT" else 10, b"\x00", bytes([8]) + struct.pack("<Q", self.descriptor))
        self.log(verb.lower(), how)
        return tokens

    def drop(self, how):
        """Cuts the line on this commit, after applying it or before."""
        applied = self.peer.dropafter
        self.db.execute("COMMIT" if applied else "ROLLBACK")
        self.transaction = False
        if applied:
            self.log("commit", how)
        self.log("drop", "after" if applied else "before")
        raise Disconnected()

    def transactionrequest(self, data):
        total = struct.unpack_from("<I", data)[0] if len(data) >= 4 else 0
        body = data[total:] if 4 <= total <= len(data) else data
        request = struct.unpack_from("<H", body)[0]
        if request == 5:
            tokens = self.begin("request") if not self.transaction else b""
        elif request in (7, 8):
            namelength = body[2]
            flags = body[3 + 2 * namelength] if len(body) > 3 + 2 * namelength else 0
            tokens = self.endtransaction("COMMIT" if request == 7 else "ROLLBACK", "request")
            if flags & 0x01:
                tokens += self.begin("request")
        else:
            self.send(error(0, 16, "Unsupported transaction request %d." % request) + done(DONE_ERROR))
            return
        self.send(tokens + done())

    # -- batches --

    def batch(self, data):
        total = struct.unpack_from("<I", data)[0] if len(data) >= 4 else 0
        text = (data[total:] if 4 <= total <= len(data) else data).decode("utf-16-le")
        self.log("batch", text)
        if any(part in text for part in self.peer.stall):
            if self.stall():
                return
        pieces = statements(text)
        out = b""
        for i, (form, piece) in enumerate(pieces):
            more = DONE_MORE if i < len(pieces) - 1 else DONE_FINAL
            try:
                tokens, status, command, rows = self.statement(form, piece)
                out += tokens + done(status | more, command, rows)
            except SqlError as failure:
                self.log("error", "%d %s" % (failure.number, failure.text))
                out += error(failure.number, failure.severity, failure.text) + done(DONE_ERROR | more)
        self.send(out or done())

    def rpc(self, data):
        """Runs a call of sp_executesql as a statement with its values bound."""
        try:
            procedure, parameters = rpccall(data)
            if procedure in CATALOGUE:
                self.catalogue(procedure, parameters)
                return
            if procedure not in (SP_EXECUTESQL, "sp_executesql") or len(parameters) < 2:
                raise SqlError(2812, 16, "Could not find stored procedure '%s'." % procedure)
        except SqlError as failure:
            self.log("error", "%d %s" % (failure.number, failure.text))
            self.send(error(failure.number, failure.severity, failure.text) + done(DONE_ERROR))
            return
        # FreeTDS sends the values without their names: by place, @P1 first.
        sql = parameters[0][1]
        values = [(name or "@P%d" % place, value) for place, (name, value) in enumerate(parameters[2:], 1)]
        self.log("rpc", sql)
        for name, value in values:
            self.log("parameter", "%s=%s" % (name, valuetext(value)))
        if any(part in sql for part in self.peer.stall) and self.stall():
            return
        # SQLite takes @P1 as a named parameter; Python names it without the @.
        bound = {name[1:]: value for name, value in values}
        try:
            tokens, status, command, rows = self.data(sql, bound)
            # DONE_MORE: the procedure's own DONEPROC follows, which the driver reads too.
            out = tokens + struct.pack("<BHHQ", DONEINPROC, status | DONE_MORE, command, rows)
            out += struct.pack("<Bi", RETURNSTATUS, 0) + struct.pack("<BHHQ", DONEPROC, DONE_FINAL, 0, 0)
        except SqlError as failure:
            self.log("error", "%d %s" % (failure.number, failure.text))
            out = (error(failure.number, failure.severity, failure.text)
                   + struct.pack("<BHHQ", DONEINPROC, DONE_ERROR | DONE_MORE, 0, 0)
                   + struct.pack("<Bi", RETURNSTATUS, 1) + struct.pack("<BHHQ", DONEPROC, DONE_ERROR, 0, 0))
        self.send(out)

    def catalogue(self, procedure, parameters):
        """sp_pkeys or sp_special_columns on the current database, as SQL Server answers them."""
        self.log("catalogue", procedure)
        for name, value in parameters:
            self.log("parameter", "%s=%s" % (name, valuetext(value)))
        # A value sent without its name is the procedure's parameter of that place.
        named = {(name or CATALOGUE[procedure][place]).lower(): value
                 for place, (name, value) in enumerate(parameters) if name or place < len(CATALOGUE[procedure])}
        table = named.get("@table_name") or ""
        try:
            key = self.db.execute("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", (table,))
            columns = [column for (column,) in key.fetchall()]
        except sqlite3.Error as exception:
            raise sqlerror(exception, "sp_pkeys")
        if procedure == "sp_pkeys":
            names = ["TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"]
            rows = [(self.database, "dbo", table, column, place, "PK_" + table)
                    for place, column in enumerate(columns, 1)]
        else:
            # Only the best row identifier ('R') is kept here; SQL Server gives
            # every column of it SCOPE 0 (valid while on the row), whatever the
            # scope asked for.
            names = ["SCOPE", "COLUMN_NAME", "DATA_TYPE", "TYPE_NAME", "PRECISION", "LENGTH", "SCALE",
                     "PSEUDO_COLUMN"]
            wanted = str(named.get("@col_type") or "R").upper() == "R"
            rows = [(0, column, 4, "int", 10, 4, 0, 1) for column in columns] if wanted else []
        tokens = self.results(names, rows)
        out = tokens + struct.pack("<BHHQ", DONEINPROC, DONE_COUNT | DONE_MORE, CMD_SELECT, len(rows))
        out += struct.pack("<Bi", RETURNSTATUS, 0) + struct.pack("<BHHQ", DONEPROC, DONE_FINAL, 0, 0)
        self.send(out)

    def stall(self):
        """Waits for ATTENTION; True when it came and was answered."""
        message = self.receive(timeout=STALL_LIMIT)
        if message is None:
            return False
        kind, _ = message
        if kind == ATTENTION:
            self.log("attention")
            self.send(done(DONE_ATTN))
            return True
        raise Disconnected()  # a client that sends anything else mid-statement is lost

    def statement(self, form, piece):
        """Tokens before the DONE, the DONE's status, its command and its row count."""
        if form == "textsize" or form == "set":
            return b"", DONE_FINAL, 0, 0
        if form == "spid":
            return self.results(["spid"], [(self.spid,)]), DONE_COUNT, CMD_SELECT, 1
        if form == "use":
            return self.usedatabase(unquote(piece.group(1))), DONE_FINAL, 0, 0
        if form == "implicit":
            self.implicit = piece.group(1).upper() == "ON"
            self.log("implicit", "ON" if self.implicit else "OFF")
            return b"", DONE_FINAL, 0, 0
        if form == "begin":
            return (self.begin("sql") if not self.transaction else b""), DONE_FINAL, 0, 0
        if form in ("commit", "rollback"):
            tokens = self.endtransaction(form.upper())
            if piece.group(1):
                tokens += self.begin("sql")
            return tokens, DONE_FINAL, 0, 0
        return self.data(piece)

    def data(self, sql, bound=()):
        for part in self.peer.deny:
            if part in sql:
                verb = sql.split()[0].upper() if sql.split() else "SELECT"
                raise SqlError(229, 14, "The %s permission was denied on the object '%s', database '%s', "
                                        "schema 'dbo'." % (verb, touchedtable(sql), self.database))
        tokens = b""
        if self.implicit and not self.transaction:
            tokens += self.begin("implicit")
        try:
            cursor = self.db.execute(sql, bound)
        except sqlite3.Error as exception:
            raise sqlerror(exception, sql)
        if cursor.description is None:
            return tokens, DONE_COUNT, CMD_UPDATE, max(cursor.rowcount, 0)
        rows = cursor.fetchall()
        names = [column[0] for column in cursor.description]
        return tokens + self.results(names, rows), DONE_COUNT, CMD_SELECT, len(rows)

    @staticmethod
    def results(names, rows):
        types = [columntype([r[i] for r in rows]) for i in range(len(names))]
        return colmetadata(names, types) + b"".join(row(r, types) for r in rows)


# ---- the server ----

class Peer:
    def __init__(self, databases, login, log, deny=(), stall=(), dropcommit=None):
        """databases: name -> SQLite file, the first the default; login: (user, password)."""
        self.databases = dict(databases)
        self.defaultdatabase = next(iter(self.databases))
        self.login = tuple(login)
        self.deny = list(deny)
        self.stall = list(stall)
        # --drop-commit: the commit that loses the line, and whether it is applied first.
        number, _, when = (dropcommit or "0:before").partition(":")
        self.dropat, self.dropafter = int(number), when == "after"
        self.commits = 0
        self.commitlock = threading.Lock()
        self.logfile = open(log, "a", encoding="utf-8", newline="\n")
        self.loglock = threading.Lock()
        self.listener = None
        self.sessions = 0

    def log(self, connection, event, text=""):
        with self.loglock:
            self.logfile.write("%d\t%s\t%s\n" % (connection, event, escape(text)))
            self.logfile.flush()

    def dropnow(self):
        """Counts a commit of an open transaction; True for the one that loses the line."""
        with self.commitlock:
            self.commits += 1
            return self.commits == self.dropat

    @staticmethod
    def describe(tokens):
        """The number and text of the first ERROR token."""
        at = tokens.find(bytes([ERROR]))
        number = struct.unpack_from("<i", tokens, at + 3)[0]
        length = struct.unpack_from("<H", tokens, at + 9)[0]
        return "%d %s" % (number, tokens[at + 11:at + 11 + 2 * length].decode("utf-16-le"))

    def start(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        threading.Thread(target=self.accept, daemon=True).start()
        return self.listener.getsockname()[1]

    def accept(self):
        while True:
            try:
                sock, _ = self.listener.accept()
            except OSError:
                return
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.sessions += 1
            Session(self, sock, self.sessions).start()

    def stop(self):
        if self.listener is not None:
            self.listener.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--database", action="append", required=True, metavar="NAME=FILE")
    parser.add_argument("--login", required=True, metavar="USER:PASSWORD")
    parser.add_argument("--log", required=True)
    parser.add_argument("--deny", action="append", default=[], metavar="TEXT")
    parser.add_argument("--stall", action="append", default=[], metavar="TEXT")
    parser.add_argument("--drop-commit", metavar="N:before|after")
    parser.add_argument("--port-file", metavar="FILE", help="write the port line here as well")
    parser.add_argument("--stop-file", metavar="FILE",
                        help="serve until this file, or its folder, is there no more (in place of standard input)")
    arguments = parser.parse_args()
    databases = [tuple(entry.split("=", 1)) for entry in arguments.database]
    login = tuple(arguments.login.split(":", 1))
    peer = Peer(databases, login, arguments.log, arguments.deny, arguments.stall, arguments.drop_commit)
    port = peer.start()
    print("port %d" % port, flush=True)
    if arguments.port_file:
        with open(arguments.port_file + ".part", "w") as out:
            out.write("port %d\n" % port)
        os.replace(arguments.port_file + ".part", arguments.port_file)
    if arguments.stop_file:
        # For a test that cannot give the peer a pipe (a Windows program under
        # Wine): it makes the file to stop the peer, or removes the whole folder.
        folder = os.path.dirname(os.path.abspath(arguments.stop_file))
        while os.path.isdir(folder) and not os.path.exists(arguments.stop_file):
            time.sleep(0.05)
    else:
        # Serves until the test closes the pipe (or ends).
        while sys.stdin.buffer.read(4096):
            pass
    peer.stop()
    os._exit(0)


if __name__ == "__main__":
    main()
