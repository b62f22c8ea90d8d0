// Qt's own words in Turkish: the buttons of its boxes, the file dialog, the
// edit menus of text fields.
#pragma once

#include <QCoreApplication>
#include <QMessageBox>

namespace hizlikdv::qtwindow {

// Loads Qt's Turkish translation (Debian's qt6-translations-l10n) into app.
// False when it is not installed: the boxes of QtUi still say Evet and Hayır,
// which turkishbuttons sets itself.
bool installturkish(QCoreApplication& app);

// Evet, Hayır, Tamam, İptal on the box's standard buttons, whatever translation
// is loaded or missing.
void turkishbuttons(QMessageBox& box);

}  // namespace hizlikdv::qtwindow
