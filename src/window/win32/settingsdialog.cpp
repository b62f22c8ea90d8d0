#include "settingsdialog.h"

#include "app/settingsencoding.h"
#include "app/texts.h"
#include "dialogids.h"
#include "filedialog.h"
#include "modaldialog.h"
#include "platform/failure.h"
#include "wide.h"

#include <string>
#include <vector>

namespace hizlikdv::win32window {

namespace {

std::wstring itemtext(HWND dialog, int id) { return windowtext(GetDlgItem(dialog, id)); }

std::string itemvalue(HWND dialog, int id) { return narrow(itemtext(dialog, id)); }

void setitem(HWND dialog, int id, const std::string& value) { SetDlgItemTextW(dialog, id, widen(value).c_str()); }

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string joinlines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

SettingsDialog::SettingsDialog(HINSTANCE instance, HWND owner, platform::UiServices& ui,
                               const ayarmodul::SettingsLocation& location)
    : instance_(instance), owner_(owner), ui_(ui), location_(location) {}

bool SettingsDialog::run(bool empty) {
    if (!empty) {
        offerresave();
        initial_ = app::loadsettings(location_);
    }
    const INT_PTR result = DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_SETTINGS), owner_,
                                           modaldialogproc<SettingsDialog>, reinterpret_cast<LPARAM>(this));
    if (result == -1) throw Failure(static_cast<long>(GetLastError()), "Bağlantı ayarları açılamadı");
    return result == IDOK;
}

// A file saved as UTF-8 reads with garbled letters: it is made right first, so
// that the dialog shows and saves what the user meant.
void SettingsDialog::offerresave() {
    const std::string path = location_.build();
    const app::Encoding encoding = app::settingsencoding(path);
    if (encoding == app::Encoding::windows1254) return;
    const std::string question = app::encodingmessage(encoding) + "\n\n" + texts::resavequestion;
    if (ui_.messagebox(question, platform::style::yesno + platform::style::question,
                       std::string(texts::settingstitle)) != platform::answer::yes)
        return;
    try {
        app::resaveas1254(path);
    } catch (const Failure& failure) {
        ui_.messagebox(failure.description(), platform::style::critical, std::string(texts::settingstitle));
    }
}

INT_PTR SettingsDialog::handle(UINT message, WPARAM wparam) {
    if (message == WM_INITDIALOG) {
        fill(initial_);
        return TRUE;  // the focus to the first tab stop
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wparam)) {
    case IDC_ENGINEFILE:
    case IDC_ENGINESERVER:
    case IDC_SIGNINWINDOWS:
    case IDC_SIGNINLOGIN: enablefields(); return TRUE;
    case IDC_BROWSE: browse(); return TRUE;
    case IDC_TRYCONNECTION: tryconnection(); return TRUE;
    case IDC_SAVE:
    case IDOK:  // Enter, where the default button is not Kaydet's own
        if (save()) EndDialog(hwnd_, IDOK);
        return TRUE;
    case IDCANCEL: EndDialog(hwnd_, IDCANCEL); return TRUE;
    }
    return FALSE;
}

void SettingsDialog::fill(const app::ConnectionSettings& values) {
    CheckRadioButton(hwnd_, IDC_ENGINEFILE, IDC_ENGINESERVER, values.databasefile ? IDC_ENGINEFILE : IDC_ENGINESERVER);
    CheckRadioButton(hwnd_, IDC_SIGNINWINDOWS, IDC_SIGNINLOGIN,
                     values.windowssignin ? IDC_SIGNINWINDOWS : IDC_SIGNINLOGIN);
    setitem(hwnd_, IDC_PATH, values.path);
    setitem(hwnd_, IDC_JETPASSWORD, values.jetpassword);
    setitem(hwnd_, IDC_SERVER, values.server);
    setitem(hwnd_, IDC_PORT, values.port);
    setitem(hwnd_, IDC_DATABASE, values.database);
    setitem(hwnd_, IDC_USER, values.user);
    setitem(hwnd_, IDC_PASSWORD, values.password);
    HWND drivers = GetDlgItem(hwnd_, IDC_DRIVER);
    for (const std::string& driver : app::installeddrivers())
        SendMessageW(drivers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(driver).c_str()));
    setitem(hwnd_, IDC_DRIVER, values.driver);
    enablefields();
}

app::ConnectionSettings SettingsDialog::values() const {
    app::ConnectionSettings values;
    values.databasefile = checked(hwnd_, IDC_ENGINEFILE);
    values.path = itemvalue(hwnd_, IDC_PATH);
    values.jetpassword = itemvalue(hwnd_, IDC_JETPASSWORD);
    values.server = itemvalue(hwnd_, IDC_SERVER);
    values.port = itemvalue(hwnd_, IDC_PORT);
    values.database = itemvalue(hwnd_, IDC_DATABASE);
    values.windowssignin = checked(hwnd_, IDC_SIGNINWINDOWS);
    values.user = itemvalue(hwnd_, IDC_USER);
    values.password = itemvalue(hwnd_, IDC_PASSWORD);
    values.driver = itemvalue(hwnd_, IDC_DRIVER);
    return values;
}

// Only the fields of the chosen engine (and, for a login, its user and
// password) take input; the others keep their values and are saved as they are.
void SettingsDialog::enablefields() {
    const bool file = checked(hwnd_, IDC_ENGINEFILE);
    const bool login = checked(hwnd_, IDC_SIGNINLOGIN);
    for (int id : {IDC_PATH, IDC_BROWSE, IDC_JETPASSWORD}) EnableWindow(GetDlgItem(hwnd_, id), file);
    for (int id : {IDC_SERVER, IDC_PORT, IDC_DATABASE, IDC_SIGNINWINDOWS, IDC_SIGNINLOGIN, IDC_DRIVER})
        EnableWindow(GetDlgItem(hwnd_, id), !file);
    for (int id : {IDC_USER, IDC_PASSWORD}) EnableWindow(GetDlgItem(hwnd_, id), !file && login);
}

void SettingsDialog::browse() {
    const auto file = askopenfile(hwnd_, itemtext(hwnd_, IDC_PATH),
                                  {{texts::filteraccess, texts::filteraccesspatterns},
                                   {texts::filtersqlite, texts::filtersqlitepatterns},
                                   {texts::filterall, texts::filterallpatterns}});
    if (file) SetDlgItemTextW(hwnd_, IDC_PATH, file->c_str());
}

void SettingsDialog::tryconnection() {
    const app::ConnectionSettings entered = values();
    const std::vector<std::string> problems = app::validate(entered);
    if (!problems.empty()) {
        ui_.messagebox(joinlines(problems), platform::style::critical, std::string(texts::trybutton));
        return;
    }
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const std::string answer = app::tryconnection(entered);
    SetCursor(previous);
    ui_.messagebox(answer, platform::style::ok, std::string(texts::trybutton));
}

// The values are checked first; a file that cannot be written is named with
// the reason, and the dialog stays open to try again.
bool SettingsDialog::save() {
    const app::ConnectionSettings entered = values();
    const std::vector<std::string> problems = app::validate(entered);
    if (!problems.empty()) {
        ui_.messagebox(joinlines(problems), platform::style::critical, std::string(texts::settingstitle));
        return false;
    }
    try {
        app::savesettings(location_, entered);
    } catch (const Failure& failure) {
        ui_.messagebox(failure.description(), platform::style::critical, std::string(texts::settingstitle));
        return false;
    }
    ui_.messagebox(texts::saved, platform::style::ok, std::string(texts::settingstitle));
    return true;
}

}  // namespace hizlikdv::win32window
