// An example shop's database as the check finds it, for the pictures of the
// preview in the user's guide: both windows' screenshot programs show it.
#pragma once

#include "app/check.h"

namespace hizlikdv::window {

namespace exampledetail {

using check::ListedRow;
using check::Stored;

inline Stored text(const char* bytes) { return {Stored::Kind::text, bytes}; }
inline Stored number(const char* bytes) { return {Stored::Kind::number, bytes}; }
inline ListedRow row(const char* id, const char* name, const char* kdv) {
    return {{{"id", number(id)}, {"ad", text(name)}}, text(kdv)};
}

}  // namespace exampledetail

// What the check finds in an example shop's database, the one that the guide's
// --check example shows: a few rates written with a leading zero or a trailing
// blank, which the change will not match. The report itself is made by the
// program's own code.
inline check::Result examplecheck() {
    using namespace exampledetail;
    check::TableCheck grub;
    grub.table = "grub";
    grub.would8 = 3;
    grub.would18 = 3;
    grub.values = {{text("1"), 2, 0, 0}, {text("18"), 3, 0, 3}, {text("8"), 3, 3, 0}};
    grub.changes = {row("1", "GIDA", "8"),  row("2", "TEMİZLİK", "18"), row("3", "KIRTASİYE", "18"),
                    row("4", "KASAP", "8"), row("5", "ŞARKÜTERİ", "8"), row("6", "ELEKTRONİK", "18")};

    check::TableCheck urunler;
    urunler.table = "urunler";
    urunler.would8 = 4;
    urunler.would18 = 3;
    urunler.values = {{Stored{}, 1, 0, 0},   {text("08"), 1, 0, 0},  {text("1"), 2, 0, 0},
                      {text("18"), 3, 0, 3}, {text("18 "), 1, 0, 0}, {text("8"), 4, 4, 0}};
    urunler.nearmisses = {{text("08"), 1, 0, 0}, {text("18 "), 1, 0, 0}};
    urunler.rows = {ListedRow{{{"id", number("7")}, {"ad", text("SUCUK 250 G")}}, text("08")},
                    ListedRow{{{"id", number("8")}, {"ad", text("KULAKLIK")}}, text("18 ")}};
    urunler.changes = {row("1", "EKMEK", "8"),       row("2", "SÜT 1 L", "8"),  row("3", "DETERJAN 3 KG", "18"),
                       row("4", "PİRİNÇ 1 KG", "8"), row("5", "ŞAMPUAN", "18"), row("6", "PEYNİR 500 G", "8"),
                       row("9", "PİL AA", "18")};

    check::Result result;
    result.tables = {grub, urunler};
    return result;
}

}  // namespace hizlikdv::window
