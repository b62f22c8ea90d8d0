// Shows one of the program's dialogs with an example shop's values, for the
// pictures of the user's guide: scripts/screenshots runs it under Wine, takes
// the picture of the window by its title, and then ends it.
//   hizlikdv_screenshot ayarlar    the dialog "Bağlantı ayarları"
//   hizlikdv_screenshot ilerleme   the progress window of a change: step 3 of 4,
//                                  waiting on another program's lock
//   hizlikdv_screenshot onizleme   the preview of an example shop's database
// The dialog ends the program when it closes; the progress window, whose Durdur
// stops nothing here, stays until the process is ended.
//
// The boxes of the owner's road, on the real database that the settings file
// SETTINGS names, through the window's own session (the window itself stays
// hidden, so that the box is the one window of the program's title):
//   hizlikdv_screenshot sina SETTINGS           the answer of "Bağlantıyı sına"
//   hizlikdv_screenshot sonuc SETTINGS          the change, then its end box
//   hizlikdv_screenshot gerial-soru SETTINGS    the question of "Geri al"
//   hizlikdv_screenshot gerial-sonuc SETTINGS   "Geri al", its question answered
//                                               Yes unseen, then its end box
// Each box stays until the process is ended.
#include "app/connectionsettings.h"
#include "app/databasename.h"
#include "app/previewmodel.h"
#include "app/progress.h"
#include "app/runner.h"
#include "app/session.h"
#include "app/texts.h"
#include "label1.h"
#include "platform/failure.h"
#include "previewwindow.h"
#include "progress.h"
#include "settings/ayarmodul.h"
#include "settingsdialog.h"
#include "wide.h"
#include "win32ui.h"
#include "window/examplepreview.h"

#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace hizlikdv;

struct LocalFreer {
    void operator()(LPWSTR* memory) const noexcept { LocalFree(memory); }
};

// The arguments after the program's name.
std::vector<std::wstring> arguments() {
    int count = 0;
    std::unique_ptr<LPWSTR, LocalFreer> argv(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::wstring> result;
    for (int i = 1; argv && i < count; ++i) result.emplace_back(argv.get()[i]);
    return result;
}

// A settings file of its own in the temporary folder, written anew with an
// example shop's values by the program's own routine, so that the dialog reads
// them as it reads any settings file. The file need not exist for the dialog to
// show its path.
std::string examplesettings() {
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, temp) == 0) throw Failure(static_cast<long>(GetLastError()), "GetTempPathW");
    const std::wstring folder = std::wstring(temp) + L"hizlikdv-resim";
    CreateDirectoryW(folder.c_str(), nullptr);  // there already after an earlier run
    const std::wstring file = folder + L"\\PELTA.dll";
    DeleteFileW(file.c_str());
    DeleteFileW((file + L".bak").c_str());

    app::ConnectionSettings example;
    example.path = "C:\\hizlikdv\\dukkan.db";
    example.server = "MERKEZ\\SQLEXPRESS";
    example.port = "1433";
    example.database = "DUKKAN";
    example.driver = "SQL Server";
    const std::string path = win32window::narrow(file);
    app::savesettings(ayarmodul::NamedFile(path), example);
    return path;
}

// In Wine's desktop the modal dialog comes up as the foreground window yet with
// the grey title bar of an inactive one, unlike on Windows: once the dialog's
// loop runs, it is told to draw its frame active.
template <const char* const* title>
void CALLBACK activate(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"#32770", win32window::widen(*title).c_str());
    if (!dialog) return;
    KillTimer(nullptr, timer);
    SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0);
}
constexpr const char* settingstitle = texts::settingstitle;
constexpr const char* previewtitle = texts::previewtitle;

int settings(HINSTANCE instance) {
    win32window::Win32Ui ui;
    const ayarmodul::NamedFile location(examplesettings());
    win32window::SettingsDialog dialog(instance, nullptr, ui, location, nullptr);
    SetTimer(nullptr, 0, 300, activate<&settingstitle>);
    dialog.run({});
    return 0;
}

int preview(HINSTANCE instance) {
    win32window::Win32Ui ui;
    app::ConnectionSettings example;
    example.path = "C:\\MARKET\\market.db";
    win32window::PreviewWindow dialog(
        instance, nullptr, ui, app::makepreview(window::examplecheck(), app::databaselines(example, "C:\\hizlikdv")));
    SetTimer(nullptr, 0, 300, activate<&previewtitle>);
    dialog.run();
    return 0;
}

int progress(HINSTANCE instance) {
    win32window::ProgressWindow window(instance, nullptr, {});
    runner::Status status;
    status.step = 2;
    status.seconds = 4;
    status.locked = true;
    window.show(app::progresstext(status), false);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window.hwnd(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// The window's boxes as they are, except that a question may be answered Yes
// without being shown.
class RoadUi : public win32window::Win32Ui {
public:
    bool answeryes = false;

    int messagebox(const std::string& text, int style, const std::optional<std::string>& title) override {
        if (answeryes && (style & platform::style::yesno) == platform::style::yesno) return platform::answer::yes;
        return Win32Ui::messagebox(text, style, title);
    }
};

int road(HINSTANCE instance, const std::wstring& what, const std::wstring& settingsfile) {
    RoadUi ui;
    const ayarmodul::NamedFile settings(win32window::narrow(settingsfile));
    win32window::Label1 window(ui, settings, instance);
    ui.owner(window.hwnd());
    app::Session& session = window.session();
    if (what == L"sina") {
        session.tryconnection(app::loadsettings(settings));
    } else if (what == L"sonuc") {
        session.click();
    } else {
        ui.answeryes = what == L"gerial-sonuc";
        session.undo();
    }
    window.rethrowpending();
    return 0;
}

bool isroad(const std::wstring& what) {
    return what == L"sina" || what == L"sonuc" || what == L"gerial-soru" || what == L"gerial-sonuc";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    try {
        const std::vector<std::wstring> given = arguments();
        const std::wstring what = given.empty() ? std::wstring() : given.front();
        if (given.size() == 1 && what == L"ayarlar") return settings(instance);
        if (given.size() == 1 && what == L"ilerleme") return progress(instance);
        if (given.size() == 1 && what == L"onizleme") return preview(instance);
        if (given.size() == 2 && isroad(what)) return road(instance, what, given[1]);
        MessageBoxW(nullptr,
                    L"hizlikdv_screenshot ayarlar|ilerleme|onizleme|sina|sonuc|gerial-soru|gerial-sonuc [SETTINGS]",
                    L"hizlikdv_screenshot", MB_ICONERROR);
        return 64;
    } catch (const std::exception& failure) {
        MessageBoxW(nullptr, win32window::widen(failure.what()).c_str(), L"hizlikdv_screenshot", MB_ICONERROR);
        return 1;
    }
}
