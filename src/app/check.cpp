#include "app/check.h"

#include "database/access.h"
#include "database/connection.h"
#include "platform/value.h"
#include "app/vatchange.h"

namespace hizlikdv::check {

namespace {

const char* const tables[] = {"grub", "urunler"};

// Reads all rows of a query on the shared connection, with a recordset of its own
// so that the shared one stays as it was.
template <class Row>
void eachrow(const std::string& sql, Row&& row) {
    database::Recordset records;
    records.open(sql, *connection::conn);
    for (; !records.eof(); records.movenext()) row(records);
}

long count(const std::string& table, const char* rate) {
    long rows = 0;
    // The same comparison as the update statements, so the count is what they change.
    eachrow("SELECT COUNT(*) FROM " + table + " where kdv = '" + rate + "'",
            [&](database::Recordset& r) { rows = static_cast<long>(r.field(0).number()); });
    return rows;
}

TableCheck checktable(const std::string& table) {
    TableCheck result{table, {}, {}, {}, {}, {}};
    auto failure = ignorefailure([&] {
        result.would8 = count(table, "8");
        result.would18 = count(table, "18");
        eachrow("SELECT kdv, COUNT(*) FROM " + table + " GROUP BY kdv ORDER BY kdv", [&](database::Recordset& r) {
            Value value = r.field(0);
            KdvCount entry{value.empty() ? std::nullopt : std::optional(value.text()),
                           static_cast<long>(r.field(1).number())};
            result.values.push_back(entry);
            if (entry.value && nearmiss(*entry.value)) result.nearmisses.push_back(entry);
        });
    });
    if (failure) result.error = failure->description();
    return result;
}

std::string listing(const std::vector<KdvCount>& counts) {
    if (counts.empty()) return "yok";
    std::string text;
    for (const auto& c : counts) {
        if (!text.empty()) text += ", ";
        text += (c.value ? "'" + *c.value + "'" : std::string("NULL")) + " " + std::to_string(c.rows);
    }
    return text;
}

}  // namespace

bool nearmiss(const std::string& value) {
    if (value == "8" || value == "18") return false;
    try {
        double n = readnumber(value);
        return n == 8 || n == 18;
    } catch (const Failure&) {
        return false;
    }
}

int Result::exitstatus() const {
    if (!cause.empty()) return 2;
    for (const auto& t : tables)
        if (!t.error.empty()) return 1;
    return 0;
}

std::vector<std::string> Result::lines() const {
    std::vector<std::string> out;
    if (!cause.empty()) {
        out.push_back("hata: " + vatchange::oneline(cause));
        return out;
    }
    for (const auto& t : tables) {
        if (!t.error.empty()) {
            out.push_back(t.table + ": hata: " + vatchange::oneline(t.error));
            continue;
        }
        out.push_back(t.table + " 8 -> 10: " + std::to_string(*t.would8) + " satır değişecek");
        out.push_back(t.table + " 18 -> 20: " + std::to_string(*t.would18) + " satır değişecek");
        out.push_back(t.table + " kdv değerleri: " + listing(t.values));
        out.push_back(t.table + " eşleşmeyecek 8/18 benzeri değerler: " + listing(t.nearmisses));
    }
    out.push_back("Hiçbir kayıt değiştirilmedi (yalnızca kontrol).");
    return out;
}

Result run(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings) {
    Result result;
    if (auto cause = vatchange::connect(ui, settings)) {
        result.cause = *cause;
        return result;
    }
    for (const char* table : tables) result.tables.push_back(checktable(table));
    return result;
}

}  // namespace hizlikdv::check
