#!/usr/bin/env python3
"""The shop owner's road through the installed program's window, with no terminal.

Run as an ordinary user who has no settings yet, on an X display with a
session bus (scripts/test-deb starts both):

    python3 owner_road.py

It makes a shop's SQLite database in the user's home with the sqlite3 shell,
starts the program as its desktop entry does and drives the real window
through the accessibility bus, as an owner would with the mouse: the green
button with no settings, Evet to making them, the database chosen through
"Gözat…", "Bağlantıyı sına", Kaydet, the settings opened again from the menu,
the preview opened and closed, the green button, the end box, "Geri al (son
değişikliği)…" and Evet, KAPAT. Each box's text is read and checked; after the
change and after the undo the database is compared with what the sqlite3 shell
dumps.

Every wait is for a named window or text, with a deadline; when one does not
come, the road fails with what the program's windows showed then.
"""

import configparser
import difflib
import fnmatch
import os
import shlex
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

DESKTOP_ENTRY = "/usr/share/applications/org.example.hizlikdv.desktop"
TITLE = "HIZLI KDV DEĞİŞİMİ"
SETTINGS_TITLE = "Bağlantı ayarları"
PREVIEW_TITLE = "Önizleme (değiştirmeden kontrol)"
TRY_BUTTON = "Bağlantıyı sına"
UNDO_TITLE = "Geri al"
MENU_SETTINGS = "Bağlantı ayarları…"
MENU_PREVIEW = "Önizleme (değiştirmeden kontrol)…"
MENU_UNDO = "Geri al (son değişikliği)…"
GREEN_BUTTON = "      KDV   8 LERİ KDV 10                 KDV  18 LERİ KDV 20 YAP"

# How long a window or a text may take to come before the road fails: long
# enough for a slow machine to start the program and change a small database.
DEADLINE = 60.0
POLL = 0.05

# A shop's database as the shops keep it: the rates as text, most of them 8 and
# 18, others that the change leaves alone, and near misses that look like 8 or
# 18 but are written another way.
SHOP = """
CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT NOT NULL, kdv TEXT);
CREATE TABLE urunler (
  id INTEGER PRIMARY KEY, barkod TEXT NOT NULL, ad TEXT NOT NULL,
  grup INTEGER REFERENCES grub(id), fiyat REAL NOT NULL, kdv TEXT
);
INSERT INTO grub (id, ad, kdv) VALUES
  (1, 'GIDA', '8'), (2, 'TEMİZLİK', '18'), (3, 'KIRTASİYE', '18'), (4, 'EKMEK', '1'),
  (5, 'İÇECEK', '08'), (6, 'ŞARKÜTERİ', '8'), (7, 'ELEKTRONİK', '18 ');
INSERT INTO urunler (barkod, ad, grup, fiyat, kdv) VALUES
  ('8690000000011', 'BEYAZ PEYNİR 500 G', 6, 89.90, '8'),
  ('8690000000028', 'ÇAY 1 KG', 1, 154.50, '8'),
  ('8690000000035', 'DETERJAN 4 KG', 2, 219.00, '18'),
  ('8690000000042', 'DEFTER A4', 3, 34.75, '18'),
  ('8690000000059', 'SOMUN EKMEK', 4, 10.00, '1'),
  ('8690000000066', 'MADEN SUYU 6X200 ML', 5, 42.00, ' 8'),
  ('8690000000073', 'SUCUK 250 G', 6, 129.90, '8.0'),
  ('8690000000080', 'KULAKLIK', 7, 349.00, '%18'),
  ('8690000000097', 'ŞAMPUAN', 2, 84.50, '18'),
  ('8690000000103', 'ZEYTİNYAĞI 1 L', 1, 299.00, '8'),
  ('8690000000110', 'PİL', 7, 59.90, '180'),
  ('8690000000127', 'POŞET', NULL, 0.25, NULL);
"""

# The rows above that look like 8 or 18 but are written another way ('08',
# '18 ', ' 8', '8.0', '%18'): the end box counts them as left behind. '180'
# looks like neither.
LOOKALIKES = 5

# The change's steps in their order, and the tables as the end box names them.
TABLES = ("grub", "urunler")
STEPS = [(table, rate, to) for table in TABLES for rate, to in (("8", "10"), ("18", "20"))]
CAPTIONS = {"grub": "Ürün grupları (grub)", "urunler": "Ürünler (urunler)"}

# What the change must do, said independently of the program: these
# statements and nothing else.
CHANGE = """
UPDATE grub SET kdv = '10' WHERE kdv = '8';
UPDATE grub SET kdv = '20' WHERE kdv = '18';
UPDATE urunler SET kdv = '10' WHERE kdv = '8';
UPDATE urunler SET kdv = '20' WHERE kdv = '18';
"""


class RoadFailure(Exception):
    pass


def sqlite(database, sql=None, *commands):
    """The sqlite3 shell's output for sql (on standard input) or commands."""
    done = subprocess.run(["sqlite3", database, *commands], input=sql, capture_output=True, text=True)
    if done.returncode != 0:
        raise RoadFailure(f"sqlite3 {database} {' '.join(commands)}: {done.stderr.strip()}")
    return done.stdout


def dump(database):
    return sqlite(database, None, ".dump")


def difference(wanted, found):
    """The lines of two dumps that differ."""
    lines = difflib.unified_diff(wanted.splitlines(True), found.splitlines(True), "wanted", "found", n=0)
    return "".join(lines)


def scalar(database, query):
    return int(sqlite(database, None, query).strip())


def desktop_command():
    """The command line of the desktop entry's Exec, without field codes."""
    entry = configparser.ConfigParser(interpolation=None, strict=False)
    entry.optionxform = str
    entry.read(DESKTOP_ENTRY, encoding="utf-8")
    section = entry["Desktop Entry"]
    if section.get("Terminal", "false") != "false":
        raise RoadFailure(f"{DESKTOP_ENTRY} asks for a terminal: Terminal={section['Terminal']}")
    words = [w for w in shlex.split(section["Exec"]) if not (len(w) == 2 and w.startswith("%"))]
    if not words:
        raise RoadFailure(f"{DESKTOP_ENTRY} has no command in Exec")
    return words


# ---- the accessibility tree -------------------------------------------------


def role(node):
    return node.getRoleName()


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except GLib.GError:  # a window that went away while it was read
        return []


def walk(node):
    yield node
    for child in children(node):
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def text_of(node):
    """What a node shows: a label's or button's name, a text field's contents."""
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name or ""


def describe(node, depth=0):
    lines = []
    shown = text_of(node)
    line = "  " * depth + f"[{role(node)}] {node.name!r}"
    lines.append(line + (f" = {shown!r}" if shown != node.name else ""))
    for child in children(node):
        if child is not None and (depth == 0 or showing(child)):
            lines.extend(describe(child, depth + 1))
    return lines


class Window:
    """The program, as the accessibility bus shows it."""

    def __init__(self, process):
        self.process = process
        self.app = None
        # Qt leaves popup menus out of the application's windows; the bus tells
        # when one shows.
        self.popups = []
        pyatspi.Registry.registerEventListener(self.shown, "object:state-changed:showing")

    def shown(self, event):
        if event.detail1 and role(event.source) == "popup menu" and event.source not in self.popups:
            self.popups.append(event.source)

    def screen(self):
        """What the program's windows show, for a failure's message."""
        if self.app is None:
            return "(the program is not on the accessibility bus)"
        lines = []
        for window in children(self.app) + [p for p in self.popups if showing(p)]:
            if window is not None:
                lines.extend(describe(window))
        return "\n".join(lines) or "(no window)"

    def wait(self, what, found):
        """found()'s first answer that is not None, polled until the deadline."""
        deadline = time.monotonic() + DEADLINE
        events = GLib.MainContext.default()
        while True:
            while events.iteration(False):
                pass
            if self.process.poll() is not None:
                status = self.process.returncode
                raise RoadFailure(f"waiting for {what}: the program ended with status {status}")
            answer = found()
            if answer is not None:
                return answer
            if time.monotonic() > deadline:
                raise RoadFailure(f"{what} did not come within {DEADLINE:.0f} s; on screen:\n{self.screen()}")
            time.sleep(POLL)

    def attach(self):
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for app in children(desktop):
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            return None

        self.app = self.wait("the program on the accessibility bus", application)

    def toplevel(self, title, roles):
        for window in children(self.app):
            if window is not None and window.name == title and role(window) in roles and showing(window):
                return window
        return None

    def wait_window(self, title, roles=("frame", "window", "dialog", "alert")):
        return self.wait(f"the window '{title}'", lambda: self.toplevel(title, roles))

    def wait_gone(self, window, title):
        self.wait(f"the window '{title}' to close", lambda: None if window in children(self.app) else True)

    def wait_box(self, title):
        """A message box: a dialog with the title and a Tamam or Evet button."""

        def box():
            for window in children(self.app):
                if window is None or window.name != title or role(window) not in ("dialog", "alert"):
                    continue
                if find(window, "push button", "Tamam") or find(window, "push button", "Evet"):
                    return window
            return None

        return self.wait(f"a box titled '{title}'", box)


def find(node, wanted_role, name):
    for each in walk(node):
        if role(each) == wanted_role and each.name == name:
            return each
    return None


def need(node, wanted_role, name):
    found = find(node, wanted_role, name)
    if found is None:
        raise RoadFailure(f"no {wanted_role} '{name}' in '{node.name}':\n" + "\n".join(describe(node)))
    return found


def press(node, how="Press"):
    """A button's own action (how), as a click on it would."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if how not in names:
        raise RoadFailure(f"'{node.name}' cannot be done '{how}'; its actions: {names}")
    action.doAction(names.index(how))


def choose(window, radio):
    """A radio button chosen, unless it is already."""
    if not radio.getState().contains(pyatspi.STATE_CHECKED):
        press(radio, "Toggle")
    window.wait(f"'{radio.name}' to be chosen",
                lambda: True if radio.getState().contains(pyatspi.STATE_CHECKED) else None)


def centre(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def box_text(box):
    """The words of a message box: its labels, in order."""
    return "\n".join(text_of(n) for n in walk(box) if role(n) == "label" and text_of(n))


def answer(window, box, button):
    title = box.name
    press(need(box, "push button", button))
    window.wait_gone(box, title)


def expect(what, text, wanted):
    """Each of wanted must stand in text."""
    missing = [w for w in wanted if w not in text]
    if missing:
        raise RoadFailure(f"{what} does not say {missing!r}; it says:\n{text}")


def menu(window, main, entry):
    """The window's context menu, by a right click, and one of its entries."""
    x, y = centre(main)
    pyatspi.Registry.generateMouseEvent(x, y, pyatspi.MOUSE_B3C)

    def item():
        for popup in window.popups:
            found = find(popup, "menu item", entry) if showing(popup) else None
            if found is not None and showing(found):
                return found
        return None

    found = window.wait(f"the menu entry '{entry}'", item)
    x, y = centre(found)
    pyatspi.Registry.generateMouseEvent(x, y, pyatspi.MOUSE_B1C)


# ---- the road ---------------------------------------------------------------


class Road:
    """The owner's steps, one method each, on one running program."""

    def __init__(self, home, database, process):
        self.home = home
        self.database = database
        self.shop = os.path.dirname(database)
        configs = os.environ.get("XDG_CONFIG_HOME") or os.path.join(home, ".config")
        self.config = os.path.join(configs, "hizlikdv")
        self.settings = os.path.join(self.config, "PELTA.dll")
        self.process = process
        self.window = Window(process)
        self.window.attach()
        self.main = self.window.wait_window(TITLE, ("frame", "window", "filler"))
        self.green = need(self.main, "push button", GREEN_BUTTON)

    def count(self, where):
        return sum(scalar(self.database, f"SELECT count(*) FROM {table} WHERE {where}") for table in TABLES)

    def offered_settings(self):
        """A fresh user presses the button: the program names the settings file
        that it looked for and offers to make it; Evet opens the dialog."""
        press(self.green)
        box = self.window.wait_box(TITLE)
        expect("the box for missing settings", box_text(box),
               [f"Ayar dosyası bulunamadı: {self.settings}", "Ayar dosyası şimdi oluşturulsun mu?"])
        answer(self.window, box, "Evet")
        return self.window.wait_window(SETTINGS_TITLE, ("dialog",))

    def browse(self, dialog):
        """The database chosen in the file dialog that "Gözat…" opens."""
        press(need(dialog, "push button", "Gözat…"))
        chooser = self.window.wait("the file dialog", lambda: next(
            (w for w in children(self.window.app)
             if w is not None and w != dialog and w.name == SETTINGS_TITLE and showing(w)), None))
        # It starts on the filter for every kind of database file, which shows
        # the shop's .db.
        kinds = [n.name for n in walk(chooser) if role(n) == "combo box" and n.name.endswith(")")]
        shown = kinds[0] if kinds else ""
        patterns = shown.rpartition("(")[2].rstrip(")").split()
        if not shown.startswith("Veritabanı dosyaları (") or not any(fnmatch.fnmatch(
                os.path.basename(self.database), pattern) for pattern in patterns):
            raise RoadFailure("the file dialog does not start on every kind of database file:\n" +
                              "\n".join(describe(chooser)))
        need(chooser, "text", "Dosya adı:").queryEditableText().setTextContents(self.database)
        opened = need(chooser, "push button", "Aç")
        self.window.wait("the file dialog's Aç to be enabled",
                         lambda: True if opened.getState().contains(pyatspi.STATE_ENABLED) else None)
        press(opened)
        self.window.wait_gone(chooser, "the file dialog")
        self.window.wait(f"the settings' file field to say {self.database}", lambda: next(
            (n for n in walk(dialog) if role(n) == "text" and text_of(n) == self.database), None))

    def set_up(self):
        dialog = self.offered_settings()
        choose(self.window, need(dialog, "radio button", "Veritabanı dosyası"))
        self.browse(dialog)

        groups = scalar(self.database, "SELECT count(*) FROM grub")
        products = scalar(self.database, "SELECT count(*) FROM urunler")
        changing = self.count("kdv IN ('8', '18')")
        press(need(dialog, "push button", TRY_BUTTON))
        box = self.window.wait_box(TRY_BUTTON)
        expect("Bağlantıyı sına", box_text(box), [
            f"Bağlantı kuruldu: {self.database} — {groups} ürün grubu, {products} ürün; "
            f"{changing} kayıt değişecek"
        ])
        answer(self.window, box, "Tamam")

        press(need(dialog, "push button", "Kaydet"))
        box = self.window.wait_box(SETTINGS_TITLE)
        expect("the box after Kaydet", box_text(box), [f"Ayarlar kaydedildi: {self.settings}"])
        answer(self.window, box, "Tamam")
        self.window.wait_gone(dialog, SETTINGS_TITLE)
        if not os.path.isfile(self.settings):
            raise RoadFailure(f"the box said that the settings were saved, but there is no {self.settings}")

        # Opened again from the menu, the dialog shows what was saved.
        menu(self.window, self.main, MENU_SETTINGS)
        dialog = self.window.wait_window(SETTINGS_TITLE, ("dialog",))
        self.window.wait(f"the reopened settings' file field to say {self.database}", lambda: next(
            (n for n in walk(dialog) if role(n) == "text" and text_of(n) == self.database), None))
        press(need(dialog, "push button", "İptal"))
        self.window.wait_gone(dialog, SETTINGS_TITLE)

    def preview(self):
        """The preview opens and closes, and changes nothing."""
        before = dump(self.database)
        menu(self.window, self.main, MENU_PREVIEW)
        # Only its title and its Kapat: what lies between may change.
        preview = self.window.wait_window(PREVIEW_TITLE, ("dialog", "frame", "window", "filler"))
        press(need(preview, "push button", "Kapat"))
        self.window.wait_gone(preview, PREVIEW_TITLE)
        if dump(self.database) != before:
            raise RoadFailure("the preview changed the database:\n" + difference(before, dump(self.database)))

    def change(self, original, rows):
        """The green button and its end box; the database is then the original
        with the statements of CHANGE made, and nothing else."""
        press(self.green)
        box = self.window.wait_box(TITLE)
        said = box_text(box)
        expect("the end box", said, ["İŞLEMİNİZ YAPILDI\n"] + [
            f"\n{CAPTIONS[table]}: %{rate} → %{to}, {rows[table, rate]} kayıt\n"
            for table, rate, to in STEPS
        ] + [
            f"\nDeğişiklik, menüdeki \"Geri al\" ile geri alınabilir. Günlüğü: {self.config}/gunluk/",
            f"\nDeğişiklikten önce alınan yedek: {self.shop}/market.yedek-",
            f"\nVeritabanı: {self.database}\n",
            f"\nDeğiştirilmeyen {LOOKALIKES} kayıt kaldı: ",
        ])
        answer(self.window, box, "Tamam")

        backup = said.split("Değişiklikten önce alınan yedek: ", 1)[1].split("\n", 1)[0]
        if not os.path.isfile(backup) or dump(backup) != original:
            raise RoadFailure(f"the end box names the backup {backup}, which is not the database as it was")
        expected = os.path.join(self.home, "beklenen.db")
        sqlite(expected, original)
        sqlite(expected, CHANGE)
        if dump(self.database) != dump(expected):
            raise RoadFailure("after the change the database is not the original with 8 -> 10 and 18 -> 20:\n"
                              + difference(dump(expected), dump(self.database)))
        return said

    def undo(self, original, rows):
        """The menu's "Geri al", Evet, and its end box; the database is then the
        original again."""
        menu(self.window, self.main, MENU_UNDO)
        box = self.window.wait_box(UNDO_TITLE)
        expect("the undo's question", box_text(box), [
            "Son değişiklik geri alınsın mı?", f"\nGeri alınacak kayıt: {sum(rows.values())}\n",
            f"\nVeritabanı: {self.database}"
        ])
        answer(self.window, box, "Evet")
        box = self.window.wait_box(UNDO_TITLE)
        undone = box_text(box)
        expect("the undo's end box", undone, ["Değişiklik geri alındı.\n"] + [
            f"\n{CAPTIONS[table]}: %{to} → %{rate}, {rows[table, rate]} kayıt geri alındı\n"
            for table, rate, to in STEPS
        ] + [f"\nVeritabanı: {self.database}"])
        if "dokunulmadı" in undone or "artık yok" in undone:
            raise RoadFailure(f"the undo left rows alone or found them gone:\n{undone}")
        answer(self.window, box, "Tamam")
        if dump(self.database) != original:
            raise RoadFailure(f"after the undo the database is not the original; the box said:\n{undone}\n" +
                              difference(original, dump(self.database)))
        return undone

    def close(self):
        """KAPAT ends the program."""
        press(need(self.main, "push button", "KAPAT"))
        try:
            status = self.process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            raise RoadFailure(f"KAPAT did not end the program; on screen:\n{self.window.screen()}") from None
        if status != 0:
            raise RoadFailure(f"the program ended with status {status} after KAPAT")


def road(home, database, process):
    owner = Road(home, database, process)
    owner.set_up()
    owner.preview()
    original = dump(database)
    rows = {(table, rate): scalar(database, f"SELECT count(*) FROM {table} WHERE kdv = '{rate}'")
            for table, rate, _ in STEPS}
    said = owner.change(original, rows)
    undone = owner.undo(original, rows)
    owner.close()
    return said, undone


def main():
    home = os.path.expanduser("~")
    shop = os.path.join(home, "MARKET")
    os.makedirs(shop, exist_ok=True)
    database = os.path.join(shop, "market.db")
    sqlite(database, SHOP)

    # Qt puts its widgets on the accessibility bus when the desktop says that
    # an assistive technology is on, or when told so here.
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    command = desktop_command()
    log = open(os.path.join(home, "hizlikdv.log"), "w+")
    # In the home folder, as a desktop's launcher starts a program.
    process = subprocess.Popen(command, cwd=home, env=environment, stdin=subprocess.DEVNULL,
                               stdout=log, stderr=log)
    try:
        said, undone = road(home, database, process)
    except RoadFailure as failure:
        log.seek(0)
        output = log.read().strip()
        print(f"owner_road: FAIL: {failure}" + (f"\nthe program's output:\n{output}" if output else ""),
              file=sys.stderr)
        return 1
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    print("owner_road: the end box said:\n" + said)
    print("owner_road: the undo's box said:\n" + undone)
    print(f"owner_road: {' '.join(command)} was set up, previewed, changed and taken back through its window")
    return 0


if __name__ == "__main__":
    sys.exit(main())
