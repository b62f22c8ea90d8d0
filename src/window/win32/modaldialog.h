// The dialog procedure of a modal dialog from a resource template, for a class
// Dialog whose object DialogBoxParamW hands over: the object comes with
// WM_INITDIALOG, is kept in DWLP_USER, learns its window and gets every message
// in handle(). Nothing may cross the dialog manager's frames, so what handle()
// raises is shown in a box titled Dialog::title, through the object's ui_.
#pragma once

#include "platform/uiservices.h"

#include <windows.h>

#include <exception>
#include <string>

namespace hizlikdv::win32window {

template <class Dialog>
INT_PTR CALLBACK modaldialogproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
        reinterpret_cast<Dialog*>(lparam)->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self) return FALSE;
    try {
        // A dialog that reads notifications (WM_NOTIFY) takes lparam too.
        if constexpr (requires { self->handle(message, wparam, lparam); })
            return self->handle(message, wparam, lparam);
        else
            return self->handle(message, wparam);
    } catch (const std::exception& failure) {
        self->ui_.messagebox(failure.what(), platform::style::critical, std::string(Dialog::title));
        return TRUE;
    }
}

}  // namespace hizlikdv::win32window
