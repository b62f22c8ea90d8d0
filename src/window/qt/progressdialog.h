// The small window that a change shows once it has run for a while: the step,
// the seconds, whether it waits on another program's lock, and Durdur.
#pragma once

#include "app/runner.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace hizlikdv::qtwindow {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    // run must outlive the dialog.
    ProgressDialog(runner::Runner& run, QWidget* parent);

    // Durdur: cancels the running statement now and again at every tick until
    // the run has finished (a cancel that came before the driver had the
    // statement does not stop it).
    void stop();
    bool stopping() const { return stopping_; }

    // Escape and the close box mean Durdur.
    void reject() override;

private:
    void tick();

    runner::Runner& run_;
    QLabel* text_;
    QPushButton* durdur_;
    QTimer timer_;
    bool stopping_ = false;
};

}  // namespace hizlikdv::qtwindow
