// A fixture with the window Label1 over a settings file PELTA.dll in a folder of
// its own (there once a test writes it) and a database file dukkan.db beside it,
// with message boxes going to a scripted double of type Ui.
#pragma once

#include "database/connection.h"
#include "label1.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace hizlikdv::qtwindow {

template <class Ui = hizlikdv::testing::ScriptedUi>
class QtWindowTest : public ::testing::Test {
protected:
    QtWindowTest() : settings(dir.file("PELTA.dll"), ui), window(ui, settings) {}
    ~QtWindowTest() override { connection::conn.release(); }

    hizlikdv::testing::TempDir dir;
    Ui ui;
    hizlikdv::testing::LoggedSettings settings;
    Label1 window;
    std::string db = dir.file("dukkan.db");
};

}  // namespace hizlikdv::qtwindow
