/*
 * The preview dialog, built from the IDD_PREVIEW template and driven through modaldialogproc,
 * shows a summary, two filterable, sortable list views and a text report on three tabs, and can
 * save, copy or print the report. run() opens it, and WM_INITDIALOG leads to init, which adds the
 * tabs, lays out the page, adds the columns, fills both lists and shows the first tab. Each List
 * pairs a RowList inside preview_ with its control id, its sort column and direction, and the row
 * indices now shown. fill recomputes those indices from the search box, and printto hands them to
 * app::printpages, so the printout follows the screen's filter and order. Printing goes through a
 * PrintTarget, by default a SystemPrinter around the print dialog's DC; Failure exceptions from
 * saving and printing end in a message box.
 */
#include "previewwindow.h"

#include "app/preview.h"
#include "app/previewprint.h"
#include "dialogids.h"
#include "filedialog.h"
#include "modaldialog.h"
#include "platform/failure.h"
#include "wide.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace hizlikdv::win32window {

namespace {

// Puts "\n" only between lines, never before the first or after the last, then turns each into
// "\r\n" through editlines; e.g. {"a","b"} gives L"a\r\nb", and an empty vector gives an empty
// string.
std::wstring joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    return editlines(text);
}

// The rectangle of a child in its dialog's coordinates.
RECT childrect(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    // A null source means screen coordinates; the RECT's two corners are mapped in place as two
    // POINTs.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Moves and sizes the child to rect without changing its z order or activating it.
void place(HWND dialog, int id, const RECT& rect) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- printing: draws the pages that app::printpages lays out ----

// A GDI object selected into a DC for a scope, then deleted.
class Selected {
public:
    // old_ is declared after dc_ and object_, so SelectObject runs after both are set; the
    // destructor puts old_ back before deleting, so object_ is never deleted while selected.
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    ~Selected() {
        SelectObject(dc_, old_);
        DeleteObject(object_);
    }

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ old_;
};

HFONT printfont(HDC dc, bool bold) {
    // The negative height asks for a character height of 9 points in device pixels: at 600 dpi,
    // MulDiv(9, 600, 72) = 75, so -75.
    return CreateFontW(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                       FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Arial");
}

void drawtext(HDC dc, const std::string& text, RECT rect, UINT align) {
    std::wstring wide = widen(text);
    // DT_NOPREFIX keeps a '&' literal, and DT_END_ELLIPSIS ends text too wide for rect with an
    // ellipsis instead of a clipped word.
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect,
              align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void drawline(HDC dc, const app::PrintLine& line, const RECT& box) {
    using Kind = app::PrintLine::Kind;
    const bool bold = line.kind == Kind::title || line.kind == Kind::caption || line.kind == Kind::heading;
    Selected font(dc, printfont(dc, bold));
    // Lines other than headings and rows draw only their first cell, across the whole box; with no
    // cells nothing is drawn.
    if (line.kind != Kind::heading && line.kind != Kind::row) {
        if (!line.cells.empty()) drawtext(dc, line.cells[0], box, DT_LEFT);
        return;
    }
    // A third of the line's height is left empty at each cell's right; e.g. a 3000-pixel box with
    // a 25 percent width gives a 750-pixel cell, and a 75-pixel line leaves text 725 of it.
    const int width = box.right - box.left, gap = (box.bottom - box.top) / 3;
    int x = box.left;
    // Stops at the shorter of cells and widths, so cells without a width are not drawn.
    for (std::size_t i = 0; i < line.cells.size() && i < line.widths.size(); ++i) {
        const int cell = width * line.widths[i] / 100;
        drawtext(dc, line.cells[i], RECT{x, box.top, x + cell - gap, box.bottom}, DT_LEFT);
        x += cell;
    }
    if (line.kind == Kind::heading) {
        // A heading is underlined on the box's last pixel row, across the full width.
        MoveToEx(dc, box.left, box.bottom - 1, nullptr);
        LineTo(dc, box.right, box.bottom - 1);
    }
}

// A printer's device context, from the print dialog; deleted with it.
class SystemPrinter : public PrintTarget {
public:
    explicit SystemPrinter(HDC dc) noexcept : dc_(dc) {}
    SystemPrinter(const SystemPrinter&) = delete;
    SystemPrinter& operator=(const SystemPrinter&) = delete;
    // A document begun but not ended, as after a throwing check, is aborted before the DC goes.
    ~SystemPrinter() override {
        if (started_) AbortDoc(dc_);
        DeleteDC(dc_);
    }
    HDC dc() const override { return dc_; }
    void begin(const std::wstring& name) override {
        DOCINFOW document{};
        document.cbSize = sizeof document;
        document.lpszDocName = name.c_str();
        check(StartDocW(dc_, &document));
        started_ = true;
    }
    void startpage() override { check(StartPage(dc_)); }
    void endpage() override { check(EndPage(dc_)); }
    void end() override {
        // Cleared before EndDoc, so an EndDoc that fails is not followed by AbortDoc in the
        // destructor.
        started_ = false;
        check(EndDoc(dc_));
    }

private:
    static void check(int result) {
        // StartDoc returns a job identifier and the page calls a positive value on success; zero
        // or less throws with the system's last error.
        if (result <= 0) throw Failure(static_cast<long>(GetLastError()), texts::printfailed);
    }
    HDC dc_;
    bool started_ = false;  // a document that a failure left open is aborted
};

}  // namespace

std::wstring editlines(const std::string& text) {
    std::wstring lines;
    for (wchar_t c : widen(text)) {
        // Multiline edit controls break lines only at "\r\n", so each "\n" gets a "\r" before it.
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    return lines;
}

std::unique_ptr<PrintTarget> systemprinter(HWND owner) {
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // PD_RETURNDC makes the dialog return a printer DC; page ranges and selection are not offered;
    // copies and collation stay in the driver's settings.
    dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
    // Null on cancel or dialog failure, and below when no DC came back; print() treats null as
    // nothing to do.
    if (!PrintDlgW(&dialog)) return nullptr;
    // The settings that the dialog made are ours to free; the DC is what prints.
    if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
    if (!dialog.hDC) return nullptr;
    return std::make_unique<SystemPrinter>(dialog.hDC);
}

PreviewWindow::PreviewWindow(HINSTANCE instance, HWND owner, platform::UiServices& ui, app::Preview preview)
    : askprinter(systemprinter),
      instance_(instance),
      owner_(owner),
      ui_(ui),
      preview_(std::move(preview)),
      changes_{&preview_.changes, IDC_PREVIEWCHANGES, app::RowList::nocolumn, false, {}},
      nearmisses_{&preview_.nearmisses, IDC_PREVIEWNEARMISSES, app::RowList::nocolumn, false, {}} {}

void PreviewWindow::run() {
    // Registers the list view and tab control classes before the template creates those controls.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    // Only -1 means the dialog could not be made; its result is otherwise unused.
    if (DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_PREVIEW), owner_, modaldialogproc<PreviewWindow>,
                        reinterpret_cast<LPARAM>(this)) == -1)
        throw Failure(static_cast<long>(GetLastError()), texts::previewfailed);
}

INT_PTR PreviewWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        init();
        // FALSE because init has already put the focus in the search box; TRUE would let the
        // dialog manager move it to the first control.
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->idFrom == IDC_PREVIEWTABS && header->code == TCN_SELCHANGE)
            showtab(static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
        // A click on a column heading sorts the list it came from; any id other than the changes
        // list is taken as the near misses.
        if (header->code == LVN_COLUMNCLICK) {
            const auto* click = reinterpret_cast<const NMLISTVIEW*>(lparam);
            List& list = header->idFrom == IDC_PREVIEWCHANGES ? changes_ : nearmisses_;
            sortby(list, static_cast<std::size_t>(click->iSubItem));
        }
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wparam)) {
    case IDC_PREVIEWSEARCH:
        // Each edit of the search text refilters both lists; other notifications from the box are
        // swallowed.
        if (HIWORD(wparam) == EN_CHANGE) refill();
        return TRUE;
    case IDC_PREVIEWSAVE: save(); return TRUE;
    case IDC_PREVIEWCOPY: copy(); return TRUE;
    case IDC_PREVIEWPRINT: print(); return TRUE;
    case IDOK:
    // Enter, Escape and the close box all end the dialog the same way.
    case IDCANCEL: EndDialog(hwnd_, IDCANCEL); return TRUE;
    }
    return FALSE;
}

void PreviewWindow::init() {
    SetDlgItemTextW(hwnd_, IDC_PREVIEWSUMMARY, joined(preview_.summary).c_str());
    SetDlgItemTextW(hwnd_, IDC_PREVIEWTEXT, editlines(preview_.report).c_str());
    HWND tabs = GetDlgItem(hwnd_, IDC_PREVIEWTABS);
    int index = 0;
    // The order of these tabs is the index that showtab reads: 0 changes, 1 near misses, 2
    // details.
    for (const char* name : {texts::changestab, texts::nearmissestab, texts::detailstab}) {
        std::wstring text = widen(name);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item));
    }
    // Must come before columns, which sizes the columns from each list's client width as placed
    // here.
    layout();
    for (List* list : {&changes_, &nearmisses_}) {
        SendMessageW(GetDlgItem(hwnd_, list->id), LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                     LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
        columns(*list);
    }
    refill();
    showtab(0);
    SetFocus(GetDlgItem(hwnd_, IDC_PREVIEWSEARCH));
}

// The lists and the report fill the tab control's page; a list with notes
// leaves them its foot.
void PreviewWindow::layout() {
    RECT page = childrect(hwnd_, IDC_PREVIEWTABS);
    // With FALSE, TCM_ADJUSTRECT turns the control's window rectangle into its page area below the
    // tabs.
    SendMessageW(GetDlgItem(hwnd_, IDC_PREVIEWTABS), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    RECT notes = childrect(hwnd_, IDC_PREVIEWNOTES);
    const int notesheight = notes.bottom - notes.top;
    RECT list = page;
    // The list gives up the notes' height plus a 4-pixel gap; e.g. a page ending at 400 with
    // 40-pixel notes leaves the list ending at 356 and the notes at 360 to 400.
    list.bottom -= notesheight + 4;
    notes = RECT{page.left, list.bottom + 4, page.right, page.bottom};
    for (const List* shown : {&changes_, &nearmisses_})
        place(hwnd_, shown->id, shown->rows->notes.empty() ? page : list);
    place(hwnd_, IDC_PREVIEWNOTES, notes);
    place(hwnd_, IDC_PREVIEWTEXT, page);
}

void PreviewWindow::columns(List& list) {
    HWND view = GetDlgItem(hwnd_, list.id);
    RECT client{};
    GetClientRect(view, &client);
    // The vertical scroll bar's width is kept out; e.g. a 620-pixel client with a 17-pixel bar
    // leaves 603, and a 30 percent column gets 180.
    const int width = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL);
    for (std::size_t i = 0; i < list.rows->headings.size(); ++i) {
        std::wstring text = widen(list.rows->headings[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = text.data();
        // A heading without a width takes 10 percent.
        column.cx = width * (i < list.rows->widths.size() ? list.rows->widths[i] : 10) / 100;
        column.iSubItem = static_cast<int>(i);
        SendMessageW(view, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

void PreviewWindow::fill(List& list) {
    HWND view = GetDlgItem(hwnd_, list.id);
    list.shown =
        list.rows->shown(narrow(windowtext(GetDlgItem(hwnd_, IDC_PREVIEWSEARCH))), list.column, list.descending);
    // Redrawing is off while the rows are replaced, then the whole list is repainted once.
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    SendMessageW(view, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t r = 0; r < list.shown.size(); ++r) {
        const auto& cells = list.rows->rows[list.shown[r]];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            std::wstring text = widen(cells[c]);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(r);
            item.iSubItem = static_cast<int>(c);
            item.pszText = text.data();
            // The first cell inserts row r, and the others set its subitems, where row r is passed
            // in wparam.
            SendMessageW(view, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, c == 0 ? 0 : r,
                         reinterpret_cast<LPARAM>(&item));
        }
    }
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(view, nullptr, TRUE);
}

void PreviewWindow::refill() {
    fill(changes_);
    fill(nearmisses_);
}

// A click on the sorted column turns its order; on another, sorts by it
// upwards. The heading shows the order with its arrow.
void PreviewWindow::sortby(List& list, std::size_t column) {
    // Sorted by column 2 ascending, a click on 2 turns to descending, and a click on 3 sorts
    // ascending by 3.
    list.descending = list.column == column && !list.descending;
    list.column = column;
    HWND header = reinterpret_cast<HWND>(SendMessageW(GetDlgItem(hwnd_, list.id), LVM_GETHEADER, 0, 0));
    for (std::size_t i = 0; i < list.rows->headings.size(); ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        // Both arrows are cleared on every heading, so only the clicked column shows one.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column) item.fmt |= list.descending ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageW(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    fill(list);
}

void PreviewWindow::showtab(int tab) {
    ShowWindow(GetDlgItem(hwnd_, IDC_PREVIEWCHANGES), tab == 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(hwnd_, IDC_PREVIEWNEARMISSES), tab == 1 ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(hwnd_, IDC_PREVIEWTEXT), tab == 2 ? SW_SHOW : SW_HIDE);
    // The details tab has no notes, so the notes control is emptied and hidden.
    const app::RowList* list = tab == 0 ? &preview_.changes : tab == 1 ? &preview_.nearmisses : nullptr;
    SetDlgItemTextW(hwnd_, IDC_PREVIEWNOTES, list ? joined(list->notes).c_str() : L"");
    ShowWindow(GetDlgItem(hwnd_, IDC_PREVIEWNOTES), list && !list->notes.empty() ? SW_SHOW : SW_HIDE);
    // The selection is set only when it differs, as for showtab(0) from init.
    if (SendMessageW(GetDlgItem(hwnd_, IDC_PREVIEWTABS), TCM_GETCURSEL, 0, 0) != tab)
        SendMessageW(GetDlgItem(hwnd_, IDC_PREVIEWTABS), TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
}

void PreviewWindow::save() {
    const auto file =
        asksavefile(hwnd_, widen(texts::reportfilename), {{texts::reportfilter, texts::reportfilterpatterns}}, L"txt");
    // Null when the save dialog is cancelled.
    if (!file) return;
    try {
        app::savereport(narrow(*file), preview_.report);
    } catch (const Failure& failure) {
        ui_.messagebox(failure.description(), platform::style::critical, std::string(texts::previewtitle));
    }
}

// The whole report as Unicode text.
void PreviewWindow::copy() {
    const std::wstring text = editlines(preview_.report);
    // Counts the terminating null: 10 characters take 22 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // When the clipboard cannot be opened the copy is silently skipped.
    if (!OpenClipboard(hwnd_)) return;
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);  // the clipboard owns it once set
    }
    CloseClipboard();
}

void PreviewWindow::print() {
    // A test can replace askprinter; null means no printer was chosen.
    std::unique_ptr<PrintTarget> printer = askprinter(hwnd_);
    if (!printer) return;
    try {
        printto(*printer);
    } catch (const Failure& failure) {
        ui_.messagebox(failure.description(), platform::style::critical, std::string(texts::previewtitle));
    }
}

// The pages as the lists are sorted and filtered now, on the printable area.
void PreviewWindow::printto(PrintTarget& target) const {
    const HDC dc = target.dc();
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    // A margin of a centimetre inside the printable area.
    const int margin = MulDiv(GetDeviceCaps(dc, LOGPIXELSX), 100, 254);
    TEXTMETRICW metrics{};
    {
        Selected font(dc, printfont(dc, false));
        GetTextMetricsW(dc, &metrics);
    }
    // Lines are 1.5 times the normal font's height; e.g. tmHeight 75 gives 112.
    const int line = std::max(1, static_cast<int>(metrics.tmHeight * 3 / 2));
    const int average = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
    // E.g. a page 7000 high with a 236 margin: 6528 / 112 = 58, less 2 leaves 56 lines per page.
    const RECT area{margin, margin, width - margin, height - margin};
    // Two lines fewer than fit: the footer's, and one between.
    const auto lines = static_cast<std::size_t>(std::max(1, (height - 2 * margin) / line - 2));
    const auto chars = static_cast<std::size_t>(std::max(1, (width - 2 * margin) / average));
    target.begin(widen(texts::previewtitle));
    // Pages are laid out from the rows each list shows now, so filter and order carry over.
    for (const auto& page : app::printpages(preview_, {changes_.shown, nearmisses_.shown}, lines, chars)) {
        target.startpage();
        // Set on each page, so text is drawn without filling its background.
        SetBkMode(dc, TRANSPARENT);
        int y = area.top;
        for (const auto& printed : page.lines) {
            drawline(dc, printed, RECT{area.left, y, area.right, y + line});
            y += line;
        }
        Selected font(dc, printfont(dc, false));
        // The footer goes right-aligned on the last line of the area, in the normal font.
        drawtext(dc, page.footer, RECT{area.left, area.bottom - line, area.right, area.bottom}, DT_RIGHT);
        target.endpage();
    }
    // Reached only when no step threw; otherwise SystemPrinter's destructor aborts the document.
    target.end();
}

}  // namespace hizlikdv::win32window
