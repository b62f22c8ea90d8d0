// The program's application object, which the window and its tests make.
#pragma once

#include <QApplication>

namespace hizlikdv::qtwindow {

// Qt's application object, which takes the user's locale for every category
// when it is made, with C's rules for letters and numbers put back at once,
// before any connection opens (database::crulesfordrivers): under the shops'
// Turkish rules the ODBC driver manager would not match a single keyword.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
};

}  // namespace hizlikdv::qtwindow
