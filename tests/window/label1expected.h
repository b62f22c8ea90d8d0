// The window Label1 as both front ends must show it, written out here on its
// own rather than taken from the program's layout, so that a slip there fails
// the tests of either front end. Sizes are pixels at 96 dots per inch.
#pragma once

#include <ostream>

namespace hizlikdv::testing::label1expected {

inline constexpr const char* title = "HIZLI KDV DEĞİŞİMİ";
inline constexpr int clientwidth = 428;
inline constexpr int clientheight = 354;
inline constexpr int pointsize = 18;

struct Button {
    const char* name;
    int left, top, width, height;
    int red, green, blue;
    const char* caption;
    const char* fontface;
};

// The caption of sikistir breaks into two lines at its run of 17 spaces, which
// stays at the end of the first line.
inline constexpr const char* sikistirline1 = "      KDV   8 LERİ KDV 10";
inline constexpr const char* sikistirline2 = "KDV  18 LERİ KDV 20 YAP";
inline constexpr int sikistirgap = 17;

inline constexpr Button sikistir = {
    "sikistir", 20, 10, 383, 223, 128, 255, 128, "      KDV   8 LERİ KDV 10                 KDV  18 LERİ KDV 20 YAP",
    "Arial"};
inline constexpr Button framekapat = {"framekapat", 16, 240, 385, 89, 255, 128, 128, "KAPAT", "MS Sans Serif"};

inline void PrintTo(const Button& button, std::ostream* out) { *out << button.name; }

}  // namespace hizlikdv::testing::label1expected
