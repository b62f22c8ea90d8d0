// The dialog "Bağlantı ayarları" from the template IDD_SETTINGS: the engine (a
// database file or SQL Server) and its values, read from the settings file and
// written back to it; "Bağlantıyı sına" tries them without saving.
#pragma once

#include "app/connectionsettings.h"
#include "app/session.h"
#include "app/texts.h"
#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <windows.h>

namespace hizlikdv::win32window {

class SettingsDialog {
public:
    // ui shows the dialog's boxes; "Bağlantıyı sına" goes through session (none:
    // the button does nothing). ui, location and session must outlive the dialog.
    SettingsDialog(HINSTANCE instance, HWND owner, platform::UiServices& ui,
                   const ayarmodul::SettingsLocation& location, app::Session* session);

    // Modal: returns once the dialog has closed; true when the values were saved.
    // request.empty: the fields start empty (a settings file that is being made);
    // else a settings file saved as UTF-8 is first offered to be saved again in
    // Windows-1254, and the fields start with the file's values. request.reason,
    // when there is one, stands under the fields.
    bool run(const app::SettingsRequest& request);

private:
    template <class Dialog>
    friend INT_PTR CALLBACK modaldialogproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static constexpr const char* title = texts::settingstitle;
    INT_PTR handle(UINT message, WPARAM wparam);
    void showreason();
    void fill(const app::ConnectionSettings& values);
    app::ConnectionSettings values() const;
    void enablefields();
    void browse();
    void tryconnection();
    bool save();

    HINSTANCE instance_;
    HWND owner_;
    platform::UiServices& ui_;
    const ayarmodul::SettingsLocation& location_;
    app::Session* session_;
    app::ConnectionSettings initial_;
    std::string reason_;
    HWND hwnd_ = nullptr;
    bool saving_ = false;  // Kaydet tries the values while the window lives on
};

}  // namespace hizlikdv::win32window
