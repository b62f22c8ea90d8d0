// The small window that a change shows once it has run for a while: the step,
// the seconds, whether it waits on another program's lock, and Durdur. The
// change session writes its text; Durdur is passed on to it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <string>

namespace hizlikdv::qtwindow {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent);

    // The text; once stopping, Durdur has been heard and is out of reach.
    void settext(const std::string& text, bool stopping);

    // Escape and the close box mean Durdur.
    void reject() override;

signals:
    void stopasked();

private:
    QLabel* text_;
    QPushButton* durdur_;
};

}  // namespace hizlikdv::qtwindow
