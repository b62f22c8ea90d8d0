# The environment in which the project runs Windows programs under Wine, in one
# place. Sourced (POSIX sh) by scripts/wine-run, which every Windows program of
# the project runs through (ctest, scripts/test-windows, scripts/release,
# scripts/screenshots, scripts/demo-windows), and by the scripts that call
# wineboot or wineserver themselves.
#
#   hizlikdv_wine [PREFIX]      what every run has; PREFIX becomes WINEPREFIX
#   hizlikdv_wine_build BUILD   a Windows build's tests (tests/CMakeLists.txt makes
#                               the locale and the drivers' file in BUILD)
#   hizlikdv_wine_prefix BUILD  only the prefix of a Windows build's tests
#   hizlikdv_wine_odbc DIR      the ODBC drivers registered in DIR/odbcinst.ini
#   hizlikdv_wine_odbc host     the host's own (/etc/odbcinst.ini)

# An absolute path: Wine refuses a relative WINEPREFIX.
hizlikdv_absolute() {
  case $1 in
    /*) echo "$1" ;;
    *) echo "$PWD/$1" ;;
  esac
}

hizlikdv_wine() {
  # Wine's own messages would mix with the program's output.
  export WINEDEBUG=-all
  # No Mono and no Gecko: nothing here needs them, and wineboot would offer to
  # download them. No winemenubuilder: the menu entries and file types of an
  # installer's run under Wine would land in the Unix home.
  export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
  if [ -n "${1:-}" ]; then
    WINEPREFIX=$(hizlikdv_absolute "$1")
    export WINEPREFIX
  fi
}

hizlikdv_wine_odbc() {
  if [ "$1" = host ]; then
    unset ODBCSYSINI
  else
    ODBCSYSINI=$(hizlikdv_absolute "$1")
    export ODBCSYSINI
  fi
}

hizlikdv_wine_prefix() {
  hizlikdv_wine "$1/wineprefix"
}

# A Windows build's tests run as on a Turkish Windows, each build in a prefix of
# its own with the host's drivers of its bitness. Wine takes the ANSI code page
# from the name of the locale in LC_ALL (tr_TR gives 1254) and the encoding of
# Unix file names from the locale itself; BUILD/locale holds a tr_TR.UTF-8 built
# from C's definitions, so that the host libraries in the same process keep C's
# case rules (under Turkish rules unixODBC no longer matches "DRIVER" to
# "Driver"). That locale is not the shops' real one, and need not be: Windows'
# own driver manager and drivers do not compare keywords by the C library's
# locale, and the Windows program never changes its C runtime's locale from "C".
# BUILD/odbc/odbcinst.ini registers the host's drivers under their Windows names
# too.
hizlikdv_wine_build() {
  hizlikdv_build=$(hizlikdv_absolute "$1")
  hizlikdv_wine_prefix "$hizlikdv_build"
  export LANG=tr_TR.UTF-8 LC_ALL=tr_TR.UTF-8 LOCPATH="$hizlikdv_build/locale"
  hizlikdv_wine_odbc "$hizlikdv_build/odbc"
}
