#!/usr/bin/python3
"""hizlikdv.exe under Wine on the SQL Server path, against the suite's TDS peer.

    sqlserver_program.py --program hizlikdv.exe --work DIR --case NAME -- RUNNER...

The settings name no driver, so the program asks for "SQL Server", the driver
of every Windows; the tests' odbcinst.ini (ODBCSYSINI, set by the runner) gives
that name to FreeTDS of the host, to which Wine's odbc32 hands the connection.
The peer runs here, on the host, in threads of this process: it puts SQLite
files behind the protocol and logs every request, which the cases read.
"""

import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tdspeer  # noqa: E402

PASSWORD = "TdsPeerSifresi-5R"
WRONG = "YanlisSifre-8P"
PREFIX = "[FreeTDS][SQL Server]"
STATEMENTS = [
    "UPDATE  grub    SET     kdv =  '10'  where kdv = '8'",
    "UPDATE  grub    SET     kdv =  '20'  where kdv = '18'",
    "UPDATE  urunler SET     kdv =  '10'  where kdv = '8'",
    "UPDATE  urunler SET     kdv =  '20'  where kdv = '18'",
]
# Each step first reads the keys of the rows that it will change, for the
# journal, by its statement's own condition; then runs its statement as it stands.
KEYREADS = [
    "SELECT \"id\" FROM grub where kdv = '8'",
    "SELECT \"id\" FROM grub where kdv = '18'",
    "SELECT \"id\" FROM urunler where kdv = '8'",
    "SELECT \"id\" FROM urunler where kdv = '18'",
]
STEPS = [text for pair in zip(KEYREADS, STATEMENTS) for text in pair]
STEPNAMES = ["grub 8 -> 10", "grub 18 -> 20", "urunler 8 -> 10", "urunler 18 -> 20"]
UNDO = " (geri almak için: hizlikdv --undo)"
DONE = "İŞLEMİNİZ YAPILDI"
SOMELEFT = "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı"
DENIED = PREFIX + "The UPDATE permission was denied on the object 'urunler', database 'dukkan', schema 'dbo'."

SHOP = {"grub": ["8", "18", "10", " 8", None], "urunler": ["8", "18", "18", "08", "20"]}


def makeshop(path):
    with sqlite3.connect(path) as db:
        for table, rates in SHOP.items():
            db.execute("CREATE TABLE %s (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT, fiyat REAL)" % table)
            db.executemany("INSERT INTO %s (ad, kdv, fiyat) VALUES (?, ?, 12.5)" % table,
                           [("mal %d" % i, rate) for i, rate in enumerate(rates)])
    db.close()


def rates(path):
    with sqlite3.connect(path) as db:
        result = {table: [r[0] for r in db.execute("SELECT kdv FROM %s ORDER BY id" % table)] for table in SHOP}
    db.close()
    return result


def changed(ran):
    """The rates of the shop after the steps marked in ran."""
    result = {}
    for first, table in ((0, "grub"), (2, "urunler")):
        result[table] = ["10" if r == "8" and ran[first] else "20" if r == "18" and ran[first + 1] else r
                         for r in SHOP[table]]
    return result


# Each case: the peer's script, the mode, the settings' password, and what must
# come out: exit status, the lines exactly (or their start, for a reason that
# holds more than the server's text), the batches the peer saw, the rates after.
CASES = {
    "Apply": dict(args=["--apply"], status=0,
                  lines=["grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 1 satır",
                         "urunler 18 -> 20: 2 satır", DONE],
                  batches=STEPS, journal=True, ran=(True, True, True, True)),
    "WrongPassword": dict(args=["--apply"], password=WRONG, status=2,
                          last="hata: Veritabanına bağlanılamadı: " + PREFIX + "Login failed for user 'kasa'.",
                          batches=[], ran=(False, False, False, False)),
    "ThirdStepDenied": dict(args=["--apply"], deny=[STATEMENTS[2]], status=1,
                            lines=["grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: hata: " + DENIED,
                                   "urunler 18 -> 20: 2 satır", SOMELEFT],
                            batches=STEPS, ran=(True, True, False, True)),
    "StalledStepCancelled": dict(args=["--apply"], stall=[STATEMENTS[2]], status=1,
                                 lines=["grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır",
                                        "urunler 8 -> 10: hata: " + PREFIX + "Timeout expired " + PREFIX +
                                        "Operation was cancelled",
                                        "urunler 18 -> 20: 2 satır", SOMELEFT],
                                 batches=STEPS, attention=True, ran=(True, True, False, True)),
    # A whole ODBC string in place of the server keys, which name nothing here.
    "OdbcSetting": dict(args=["--apply"], odbc=True, status=0,
                        lines=["grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 1 satır",
                               "urunler 18 -> 20: 2 satır", DONE],
                        batches=STEPS, ran=(True, True, True, True)),
    "Check": dict(args=["--check"], status=0,
                  lines=["grub 8 -> 10: 1 satır değişecek", "grub 18 -> 20: 1 satır değişecek",
                         "grub kdv değerleri: NULL 1, metin ' 8' 1, metin '10' 1, metin '18' 1 (-> 20), "
                         "metin '8' 1 (-> 10)",
                         "grub eşleşmeyecek 8/18 benzeri değerler: metin ' 8' 1",
                         "grub eşleşmeyecek kayıt: id=4 ad='mal 3' kdv=metin ' 8'",
                         "urunler 8 -> 10: 1 satır değişecek", "urunler 18 -> 20: 2 satır değişecek",
                         "urunler kdv değerleri: metin '08' 1, metin '18' 2 (-> 20), metin '20' 1, "
                         "metin '8' 1 (-> 10)",
                         "urunler eşleşmeyecek 8/18 benzeri değerler: metin '08' 1",
                         "urunler eşleşmeyecek kayıt: id=4 ad='mal 3' kdv=metin '08'",
                         "Hiçbir kayıt değiştirilmedi (yalnızca kontrol)."],
                  selects=True, ran=(False, False, False, False)),
}


def keptline(line):
    """A line of the journal: its file, or a step that it cannot take back."""
    return ((line.startswith("günlük: ") and line.endswith(UNDO))
            or any(line.startswith("not: %s geri alınamaz: " % name) for name in STEPNAMES))


def writesettings(path, keys):
    text = "[ayar]\r\n" + "".join("%s=%s\r\n" % pair for pair in keys)
    with open(path, "wb") as out:
        out.write(text.encode("cp1254"))


def run(case, program, work, runner):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shop, other = os.path.join(work, "dukkan.db"), os.path.join(work, "yedek.db")
    makeshop(shop)
    makeshop(other)
    log = os.path.join(work, "peer.log")
    peer = tdspeer.Peer([("yedek", other), ("dukkan", shop)], ("kasa", PASSWORD), log,
                        case.get("deny", []), case.get("stall", []))
    port = peer.start()
    settings = os.path.join(work, "PELTA.dll")
    if case.get("odbc"):
        writesettings(settings, [("veritabani", "2"), ("sqladi", "yok.invalid"), ("sqldata", "yok"),
                                 ("odbc", "Driver={SQL Server};Server=127.0.0.1,%d;Database=dukkan;UID=kasa;PWD=%s"
                                  % (port, PASSWORD))])
    else:
        writesettings(settings, [("veritabani", "2"), ("sqladi", "127.0.0.1"), ("port", str(port)),
                                 ("sqldata", "dukkan"), ("sql_baglanti_sekli", "1"), ("sqlkullanici", "kasa"),
                                 ("sqlsifre", case.get("password", PASSWORD))])
    start = time.monotonic()
    finished = subprocess.run(runner + [program] + case["args"] + ["--settings", settings],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=180)
    seconds = time.monotonic() - start
    peer.stop()
    out = finished.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    err = finished.stderr.decode("utf-8", "replace")
    print(out + "[ status ] %d after %.1f s" % (finished.returncode, seconds))

    wrong = []
    lines = [line for line in out.splitlines() if not keptline(line)]
    if case.get("journal"):
        # The server told the keys: one journal beside the settings, named, and no step it cannot take back.
        folder = os.path.join(work, "gunluk")
        journals = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        kept = [line for line in out.splitlines() if keptline(line)]
        if len(journals) != 1 or len(kept) != 1 or not kept[0].endswith(journals[0] + UNDO):
            wrong.append("journal %r, named as %r" % (journals, kept))
    if finished.returncode != case["status"]:
        wrong.append("exit status %d, not %d" % (finished.returncode, case["status"]))
    if "lines" in case and lines != case["lines"]:
        wrong.append("lines differ: %r" % lines)
    if "last" in case and not (lines and lines[-1].startswith(case["last"])):
        wrong.append("the last line is not the server's reason")
    events = tdspeer.readlog(log)
    batches = [e[2] for e in events if e[1] == "batch"]
    if "batches" in case and batches != case["batches"]:
        wrong.append("the peer saw %r" % batches)
    if case.get("selects") and (not batches or any(not b.startswith("SELECT ") for b in batches)):
        wrong.append("not only SELECTs: %r" % batches)
    if case.get("attention"):
        order = [e[1] for e in events if e[1] in ("batch", "attention")]
        if order != ["batch"] * 6 + ["attention"] + ["batch"] * 2:
            wrong.append("no ATTENTION after the third statement: %r" % order)
        if not 4.5 <= seconds < 60:
            wrong.append("the timeout took %.1f s" % seconds)
    if rates(shop) != changed(case["ran"]):
        wrong.append("dukkan holds %r" % rates(shop))
    if rates(other) != changed((False,) * 4):
        wrong.append("yedek changed: %r" % rates(other))
    for secret in (PASSWORD, WRONG):
        if secret in out or secret in err:
            wrong.append("a password was printed")
    if wrong:
        print("FAILED:\n  " + "\n  ".join(wrong) + "\n--- errors:\n" + err)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("runner", nargs="+")
    arguments = parser.parse_args()
    return run(CASES[arguments.case], arguments.program, arguments.work, arguments.runner)


if __name__ == "__main__":
    sys.exit(main())
