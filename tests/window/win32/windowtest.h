// A fixture with the program's window Label1 shown on a fresh start, over a
// settings file and a database file in a folder of its own, with message boxes
// going to the scripted double. Needs a display (Xvfb under Wine).
#pragma once

#include "label1.h"

#include "settings/ayarmodul.h"
#include "support/freshstart.h"
#include "support/scriptedui.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hizlikdv::testing {

class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        freshstart();
        try {
            window = std::make_unique<win32window::Label1>(ui, settings, GetModuleHandleW(nullptr));
        } catch (const std::exception& failure) {
            FAIL() << failure.what() << ": the window needs a display (under Wine: xvfb-run)";
        }
        window->show(SW_SHOWNORMAL);
        main = window->hwnd();
        pump();
    }
    void TearDown() override {
        window.reset();  // before the settings and the UI double that it uses
        freshstart();
    }

    // Handles what is queued, as the program's message loop would.
    void pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) win32window::dispatch(message, main);
    }

    TempDir dir;
    std::string settingspath = dir.file("PELTA.dll");
    std::string db = dir.file("dukkan.db");
    ScriptedUi ui;
    ayarmodul::NamedFile settings{settingspath};
    std::unique_ptr<win32window::Label1> window;
    HWND main = nullptr;
};

}  // namespace hizlikdv::testing
