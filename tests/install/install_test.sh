#!/usr/bin/env bash
# Installs the Linux build into a temporary root, as a package would (DESTDIR,
# prefix /usr), and checks that the program, its menu entry, its icons and its
# AppStream entry land where the desktop looks for them and agree with each other.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION APPID
# Needs desktop-file-validate (desktop-file-utils), appstreamcli (appstream) and python3.
set -euo pipefail
cmake=$1 build=$2 source=$3 version=$4 id=$5

root=$(mktemp -d)
home=$(mktemp -d)  # a user's home folder, for the settings
trap 'rm -rf "$root" "$home"' EXIT
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null
usr=$root/usr
share=$usr/share
desktop=$share/applications/$id.desktop
metainfo=$share/metainfo/$id.metainfo.xml
hicolor=$share/icons/hicolor

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Nothing more and nothing less: a stray file (a sample PELTA.dll beside the
# program, a test library) would land on every user's system.
expected=$(sort <<LIST
usr/bin/hizlikdv
usr/share/applications/$id.desktop
usr/share/metainfo/$id.metainfo.xml
usr/share/icons/hicolor/16x16/apps/$id.png
usr/share/icons/hicolor/32x32/apps/$id.png
usr/share/icons/hicolor/64x64/apps/$id.png
usr/share/icons/hicolor/128x128/apps/$id.png
usr/share/icons/hicolor/256x256/apps/$id.png
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/doc/hizlikdv/kullanim.html
usr/share/doc/hizlikdv/LICENSE
usr/share/doc/hizlikdv/third-party-notices.txt
LIST
)
landed=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
[ "$landed" = "$expected" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$landed") || true)"

# The program runs from where it landed and names the project's version.
if [ -x "$usr/bin/hizlikdv" ]; then
  said=$("$usr/bin/hizlikdv" --version 2>&1) || fail "hizlikdv --version failed: $said"
  [ "$said" = "hizlikdv $version" ] || fail "hizlikdv --version says '$said', not 'hizlikdv $version'"
else
  fail "usr/bin/hizlikdv is missing or not executable"
fi

# Where an installed program looks for its settings: no PELTA.dll beside it
# (nothing lands there), so in the user's own settings folder, which --help
# names after the program's; a relative XDG_CONFIG_HOME is ignored. The program
# finds the file there and runs --check on it.
if [ -x "$usr/bin/hizlikdv" ]; then
  mkdir -p -m 0700 "$home/.config/hizlikdv"
  python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).executescript(open(sys.argv[2]).read())' \
    "$home/dukkan.db" "$source/scripts/demo.sql"
  printf '[ayar]\r\nveritabani=1\r\nip=%s\r\n' "$home/dukkan.db" >"$home/.config/hizlikdv/PELTA.dll"
  help=$(HOME=$home XDG_CONFIG_HOME=ayar "$usr/bin/hizlikdv" --help 2>&1) || fail "hizlikdv --help failed: $help"
  places=$(grep -Eo '[0-9]\. [^ ]+PELTA\.dll' <<<"$help" | tr '\n' ' ')
  [ "$places" = "1. $usr/bin/PELTA.dll 2. $home/.config/hizlikdv/PELTA.dll " ] ||
    fail "hizlikdv --help does not name the program's folder, then ~/.config/hizlikdv: $help"
  said=$(cd "$home" && HOME=$home XDG_CONFIG_HOME=ayar "$usr/bin/hizlikdv" --check </dev/null 2>&1) ||
    fail "hizlikdv --check with the settings in ~/.config/hizlikdv gave status $?: $said"
  grep -q '^grub 8 -> 10: 3 ' <<<"$said" || fail "hizlikdv --check did not read ~/.config/hizlikdv/PELTA.dll: $said"
fi

# One key of the [Desktop Entry] group, as written.
entry() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }

if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
  [ "$(entry Exec)" = hizlikdv ] || fail "Exec is '$(entry Exec)', not the installed program"
  [ "$(entry Icon)" = "$id" ] || fail "Icon is '$(entry Icon)', not the installed icon $id"
  [ "$(entry Type)" = Application ] || fail "Type is not Application"
  [ "$(entry 'Name\[tr\]')" = "Hızlı KDV Değişimi" ] || fail "Name[tr] is '$(entry 'Name\[tr\]')'"
  [ -n "$(entry Name)" ] || fail "no untranslated Name"
  [ -n "$(entry Comment)" ] || fail "no untranslated Comment"
  [ -n "$(entry 'Comment\[tr\]')" ] || fail "no Comment[tr]"
  [[ ";$(entry Categories)" =~ \;(Office|Utility)\; ]] || fail "Categories '$(entry Categories)' has neither Office nor Utility"
fi

# The width and height in a PNG's header.
pngsize() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'; }

for size in 16 32 64 128 256; do
  icon=$hicolor/${size}x${size}/apps/$id.png
  [ -f "$icon" ] || continue
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$size: not a PNG"
  [ "$(pngsize "$icon")" = "${size}x${size}" ] || fail "$size: the picture is $(pngsize "$icon")"
done
# The small icons are those that the window shows.
for size in 16 32; do
  cmp -s "$hicolor/${size}x${size}/apps/$id.png" "$source/src/window/qt/icons/hizlikdv$size.png" ||
    fail "$size: not the window's own icon"
done
# Every icon is what the picture's script makes from its pixels: the larger ones
# whole-pixel enlargements, the scalable one the same grid.
made=$root/made
mkdir "$made"
python3 "$source/src/window/qt/icons/makeicons.py" --out "$made"
for size in 16 32 64 128 256; do
  cmp -s "$hicolor/${size}x${size}/apps/$id.png" "$made/hizlikdv$size.png" ||
    fail "$size: differs from what makeicons.py makes (run it again and check the files in)"
done
cmp -s "$hicolor/scalable/apps/$id.svg" "$made/hizlikdv.svg" ||
  fail "scalable: differs from what makeicons.py makes (run it again and check the files in)"
grep -q 'viewBox="0 0 32 32"' "$hicolor/scalable/apps/$id.svg" || fail "scalable: not the 32x32 grid"

if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" >/dev/null || {
    appstreamcli validate --no-net "$metainfo" >&2 || true
    fail "appstreamcli validate rejects $id.metainfo.xml"
  }
  grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
  grep -q '@' "$metainfo" && fail "the metainfo holds a placeholder that CMake did not fill in"
fi
# The guide opens without the sources: every picture is inside the page, no
# link points at a file beside it, and the page is in Turkish.
guide=$share/doc/hizlikdv/kullanim.html
if [ -f "$guide" ]; then
  pictures=$({ grep -o '<img src="data:image/png;base64,' "$guide" || true; } | wc -l)
  named=$({ grep -Eo '\]\([^)]+\.png\)' "$source/docs/kullanim.md" || true; } | wc -l)
  [ "$pictures" -ge "$named" ] || fail "kullanim.html embeds $pictures pictures, not the $named that kullanim.md shows"
  grep -Eq '(src|href)="[^"#:]+"' "$guide" && fail "kullanim.html links to a file beside it: $(grep -Eo '(src|href)="[^"#:]+"' "$guide" | head -n 1)"
  grep -q '<html[^>]* lang="tr"' "$guide" || fail "kullanim.html is not marked as Turkish"
  broken=$(python3 - "$guide" <<'CHECK'
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
ids = set(re.findall(r' id="([^"]+)"', page))
print(" ".join(sorted({link for link in re.findall(r'href="#([^"]+)"', page) if link not in ids})))
CHECK
)
  [ -z "$broken" ] || fail "kullanim.html links to sections it does not have: $broken"
fi
cmp -s "$share/doc/hizlikdv/LICENSE" "$source/LICENSE" || fail "share/doc/hizlikdv/LICENSE is not the project's"
grep -q '^MIT License' "$share/doc/hizlikdv/LICENSE" || fail "the licence is not MIT"
if [ -f "$metainfo" ]; then
  grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
fi

# The tree as a whole: the metainfo finds its desktop file.
appstreamcli validate-tree --no-net "$root" >/dev/null || {
  appstreamcli validate-tree --no-net "$root" >&2 || true
  fail "appstreamcli validate-tree rejects the installed tree"
}

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed and checked: $(wc -l <<<"$landed") files"
