// The fault tests run as the window does: under the user's locale, which Qt takes
// from the environment for every category when the application object is made,
// and with C's rules for letters and numbers that the program then puts back.
#include "database/drivertext.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    hizlikdv::database::crulesfordrivers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
