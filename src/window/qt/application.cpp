/*
 * Starts Qt's application, then puts C's character rules back before connections.
 */
#include "application.h"

#include "database/drivertext.h"

namespace hizlikdv::qtwindow {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { database::crulesfordrivers(); }

}  // namespace hizlikdv::qtwindow
