/*
 * Shows an app::Preview in a dialog: a summary, a search field, two sortable tables of rows (those
 * that will change and the near misses) and the plain report, with buttons to save, copy, print
 * and close. Each List pairs a row model inside preview_ with its table and the model indices now
 * shown. fill asks the model for the rows that match the search text, in the header's sort order,
 * and rebuilds the table from them. Printing lays pages out through app::printpages from those
 * same shown indices, so a printout follows the current search and sort. Saving and printing ask
 * for a path or printer through the stored callables asksavepath and askprinter.
 */
#include "previewdialog.h"

#include "app/preview.h"
#include "app/previewprint.h"
#include "app/texts.h"
#include "platform/failure.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hizlikdv::qtwindow {

namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }
QString qs(const std::string& text) { return QString::fromStdString(text); }

// Auto-default is off, so Enter typed in the search field does not press one of these buttons.
QPushButton* button(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(qs(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// An empty list gives an empty string.
QString lines(const std::vector<std::string>& texts) {
    QStringList list;
    for (const auto& text : texts) list << qs(text);
    return list.join(QLatin1Char('\n'));
}

// ---- printing: draws the pages that app::printpages lays out ----

void drawline(QPainter& painter, const app::PrintLine& line, const QRect& box) {
    using Kind = app::PrintLine::Kind;
    QFont font = painter.font();
    // Each line sets bold on or off afresh, so the weight from the previous line never carries
    // over.
    font.setBold(line.kind == Kind::title || line.kind == Kind::caption || line.kind == Kind::heading);
    painter.setFont(font);
    // Lines that are not table lines print their first cell alone, and print nothing when they
    // have no cells.
    if (line.kind != Kind::heading && line.kind != Kind::row) {
        if (!line.cells.empty()) painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, qs(line.cells[0]));
        return;
    }
    int x = box.left();
    // Stops at the shorter of cells and widths, so surplus cells or shares are dropped.
    for (std::size_t i = 0; i < line.cells.size() && i < line.widths.size(); ++i) {
        // Widths are percentage shares of the box: a 1000-pixel box and a share of 25 give a
        // 250-pixel column.
        const int width = box.width() * line.widths[i] / 100;
        // A third of the line height is kept free at the cell's right: with a height of 30 and a
        // width of 250, the text gets 240 pixels.
        const QRect cell(x, box.top(), width - box.height() / 3, box.height());
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(qs(line.cells[i]), Qt::ElideRight, cell.width()));
        x += width;
    }
    // A rule under the heading separates it from the rows.
    if (line.kind == Kind::heading) painter.drawLine(box.bottomLeft(), box.bottomRight());
}

}  // namespace

// changes_ and nearmisses_ point into this dialog's own copy of the preview, which is moved in, so
// the lists live exactly as long as the dialog.
PreviewDialog::PreviewDialog(platform::UiServices& ui, app::Preview preview, QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      preview_(std::move(preview)),
      search_(new QLineEdit(this)),
      report_(new QPlainTextEdit(qs(preview_.report), this)),
      changes_{&preview_.changes, nullptr, {}},
      nearmisses_{&preview_.nearmisses, nullptr, {}} {
    setObjectName(QStringLiteral("onizleme"));
    setWindowTitle(qs(texts::previewtitle));

    auto* summary = new QLabel(lines(preview_.summary), this);
    summary->setObjectName(QStringLiteral("ozet"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text, so characters in the summary that look like markup are shown as they stand.
    summary->setTextFormat(Qt::PlainText);

    search_->setObjectName(QStringLiteral("ara"));
    search_->setClearButtonEnabled(true);
    auto* searchlabel = new QLabel(qs(texts::previewsearch), this);
    searchlabel->setBuddy(search_);
    auto* searchrow = new QHBoxLayout;
    searchrow->addWidget(searchlabel);
    searchrow->addWidget(search_);

    report_->setObjectName(QStringLiteral("rapor"));
    report_->setReadOnly(true);
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-width font keeps the report's columns aligned.
    report_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("sekmeler"));
    tabs->addTab(listpage(changes_, "degisecek", "degisecek_notlar"), qs(texts::changestab));
    tabs->addTab(listpage(nearmisses_, "degismeyecek", "degismeyecek_notlar"), qs(texts::nearmissestab));
    tabs->addTab(report_, qs(texts::detailstab));

    QPushButton* save = button(texts::previewsave, "kaydet", this);
    QPushButton* copy = button(texts::previewcopy, "kopyala", this);
    QPushButton* print = button(texts::previewprint, "yazdir", this);
    QPushButton* close = button(texts::previewclose, "kapat", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(copy);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addLayout(searchrow);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    resize(820, 560);
    // The first fill, once both tables exist; until then they have headings but no rows.
    refill();

    // Suggests the report's file name in the home directory; a cancelled dialog returns an empty
    // path, which save takes as nothing to do.
    asksavepath = [this] {
        const QString suggested = QDir::home().filePath(qs(texts::reportfilename));
        return QFileDialog::getSaveFileName(
            this, qs(texts::previewtitle), suggested,
            qs(texts::reportfilter) + QStringLiteral(" (") + qs(texts::reportfilterpatterns) + QLatin1Char(')'));
    };
    // True only when the user accepts the print dialog.
    askprinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // Each edit of the search text refilters both lists.
    connect(search_, &QLineEdit::textChanged, this, &PreviewDialog::refill);
    connect(save, &QPushButton::clicked, this, &PreviewDialog::save);
    connect(copy, &QPushButton::clicked, this, &PreviewDialog::copy);
    connect(print, &QPushButton::clicked, this, &PreviewDialog::print);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QWidget* PreviewDialog::listpage(List& list, const char* name, const char* notesname) {
    auto* page = new QWidget(this);
    list.table = new QTableWidget(page);
    list.table->setObjectName(QString::fromLatin1(name));
    list.table->setColumnCount(static_cast<int>(list.rows->headings.size()));
    QStringList headings;
    for (const auto& heading : list.rows->headings) headings << qs(heading);
    list.table->setHorizontalHeaderLabels(headings);
    list.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    list.table->verticalHeader()->hide();
    list.table->setWordWrap(false);
    QHeaderView* header = list.table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 means no column is sorted, so the rows start in the model's own order; fill
    // passes it on as nocolumn.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    // Rows are 8 pixels taller than the font.
    list.table->verticalHeader()->setDefaultSectionSize(list.table->fontMetrics().height() + 8);
    // The order is the model's: a click on a heading asks it again.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this, &list] { fill(list); });

    auto* notes = new QLabel(lines(list.rows->notes), page);
    notes->setObjectName(QString::fromLatin1(notesname));
    notes->setWordWrap(true);
    notes->setTextFormat(Qt::PlainText);
    // The notes label is hidden when the model has no notes.
    notes->setVisible(!list.rows->notes.empty());
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(list.table, 1);
    layout->addWidget(notes);
    return page;
}

void PreviewDialog::fill(List& list) {
    const QHeaderView* header = list.table->horizontalHeader();
    // The sort indicator's section and order are the only source of the order; -1 becomes
    // nocolumn.
    const int column = header->sortIndicatorSection();
    list.shown = list.rows->shown(search_->text().toStdString(),
                                  column < 0 ? app::RowList::nocolumn : static_cast<std::size_t>(column),
                                  header->sortIndicatorOrder() == Qt::DescendingOrder);
    // shown holds indices into rows->rows in display order; the same indices are later handed to
    // printpages.
    list.table->setRowCount(static_cast<int>(list.shown.size()));
    for (std::size_t r = 0; r < list.shown.size(); ++r) {
        const auto& cells = list.rows->rows[list.shown[r]];
        for (std::size_t c = 0; c < cells.size(); ++c)
            list.table->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(qs(cells[c])));
    }
    // The widest column by the model's shares (the name, the reason) takes the
    // room that is left.
    list.table->resizeColumnsToContents();
    const auto& widths = list.rows->widths;
    // max_element takes the first of equal maxima: widths {20, 50, 30} stretch column 1, and an
    // empty widths list stretches none.
    const auto widest = std::max_element(widths.begin(), widths.end());
    if (widest != widths.end())
        list.table->horizontalHeader()->setSectionResizeMode(static_cast<int>(widest - widths.begin()),
                                                             QHeaderView::Stretch);
}

void PreviewDialog::refill() {
    fill(changes_);
    fill(nearmisses_);
}

void PreviewDialog::save() {
    const QString path = asksavepath();
    // An empty path means the user cancelled.
    if (path.isEmpty()) return;
    try {
        app::savereport(path.toStdString(), preview_.report);
    } catch (const Failure& failure) {
        ui_.messagebox(failure.description(), platform::style::critical, std::nullopt);
    }
}

// Copies the whole report, whatever the search field holds.
void PreviewDialog::copy() { QGuiApplication::clipboard()->setText(report_->toPlainText()); }

void PreviewDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(qs(texts::previewtitle));
    // Nothing is printed when the print dialog is cancelled.
    if (askprinter(printer)) printto(printer);
}

void PreviewDialog::printto(QPrinter& printer) const {
    QPainter painter;
    // When the printer cannot be opened the user is told and nothing is drawn.
    if (!painter.begin(&printer)) {
        ui_.messagebox(texts::printfailed, platform::style::critical, std::nullopt);
        return;
    }
    // Only the size of the printable rectangle is used; drawing starts at the painter's origin.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    paint(painter, QRect(0, 0, page.width(), page.height()), [&] { printer.newPage(); });
    painter.end();
}

void PreviewDialog::paint(QPainter& painter, const QRect& area, const std::function<void()>& newpage) const {
    QFont font = painter.font();
    font.setPointSize(9);
    painter.setFont(font);
    const int height = painter.fontMetrics().lineSpacing() * 3 / 2;
    // Lines per page: for a 3000-pixel area and a 60-pixel line height, 3000 / 60 - 2 = 48; never
    // fewer than 1.
    const auto lines = static_cast<std::size_t>(std::max(1, area.height() / height - 2));  // one for the footer
    // The page width in average characters: 4800 pixels at 40 per character gives 120.
    const auto width = static_cast<std::size_t>(std::max(1, area.width() / painter.fontMetrics().averageCharWidth()));
    const auto pages = app::printpages(preview_, {changes_.shown, nearmisses_.shown}, lines, width);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // A new page is started between pages only, never before the first.
        if (p > 0) newpage();
        int y = area.top();
        for (const auto& line : pages[p].lines) {
            drawline(painter, line, QRect(area.left(), y, area.width(), height));
            y += height;
        }
        // The font is reset to plain, since drawline may have left it bold for the footer.
        painter.setFont(font);
        // The footer sits right-aligned in the strip one line height above the area's bottom edge.
        painter.drawText(QRect(area.left(), area.bottom() - height, area.width(), height),
                         Qt::AlignRight | Qt::AlignVCenter, qs(pages[p].footer));
    }
}

}  // namespace hizlikdv::qtwindow
