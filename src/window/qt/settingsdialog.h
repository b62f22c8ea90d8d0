// The connection-settings dialog: the engine, the database file or the server,
// the sign-in and the driver, tried and saved into the settings file.
#pragma once

#include "app/connectionsettings.h"
#include "app/session.h"
#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <functional>

namespace hizlikdv::qtwindow {

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the values of the settings file, or empty ones when the request says
    // so (a file that is to be made), under the reason why the database could not
    // be reached when there is one. "Bağlantıyı sına" goes through session (none:
    // the button does nothing). ui, settings and session must outlive the dialog.
    SettingsDialog(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, app::Session* session,
                   const app::SettingsRequest& request, QWidget* parent = nullptr);

    // The values as entered.
    app::ConnectionSettings values() const;
    void setvalues(const app::ConnectionSettings& values);

    // "Bağlantıyı sına": the answer of a connection with the values as entered.
    void tryconnection();
    // "Kaydet": checks the values and writes them; the dialog closes when done.
    void save();
    // Gözat: asks for a database file.
    void browse();

    // Asks for a database file with the given filters; a test may replace it.
    // An empty answer changes nothing.
    std::function<QString(const QString& filters)> askfile;

    // When the file was saved as UTF-8: says so, and offers to save it again in
    // Windows-1254. Called once the dialog is up; a test may call it itself.
    void offerresave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void enable();

    platform::UiServices& ui_;
    const ayarmodul::SettingsLocation& settings_;
    app::Session* session_;
    QRadioButton* file_;
    QRadioButton* server_;
    QGroupBox* filegroup_;
    QGroupBox* servergroup_;
    QLineEdit* path_;
    QPushButton* browse_;
    QLineEdit* jetpassword_;
    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* database_;
    QRadioButton* windows_;
    QRadioButton* login_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* driver_;
    QPushButton* try_;
    QPushButton* save_;
    QPushButton* cancel_;
    bool offered_ = false;
};

}  // namespace hizlikdv::qtwindow
