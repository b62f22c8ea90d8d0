# The Debian package of the Linux program (cpack, from a Linux build):
#   cpack --config build/linux/CPackConfig.cmake -B DIR   ->  DIR/hizlikdv_VERSION_ARCH.deb
# It holds what cmake --install puts under /usr. Its dependencies are the
# libraries it links (dpkg-shlibdeps finds them: Qt 6 Widgets, the ODBC driver
# manager) and what it needs at run time beyond them: Qt's platform plugins to
# open the window, unixODBC's configuration, and the drivers for SQLite files
# and for SQL Server (FreeTDS).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hizlikdv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "hizlikdv geliştiricileri")
set(CPACK_PACKAGE_CONTACT "hizlikdv geliştiricileri <hizlikdv@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Changes a shop's VAT rates from 8 to 10 and from 18 to 20")
set(CPACK_PACKAGE_DESCRIPTION "One button changes the VAT rates stored for the products in a shop's
point-of-sale database (SQLite, Access or SQL Server over ODBC): every rate 8
becomes 10 and every rate 18 becomes 20. Without a window, --check shows what
would change and --apply makes the change.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://hizlikdv.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, unixodbc, libsqliteodbc, tdsodbc")
# Qt's own buttons in Turkish.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
