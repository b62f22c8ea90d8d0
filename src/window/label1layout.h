// The window Label1 as both front ends draw it: its size, the two buttons'
// places, colours, captions and fonts, and where a caption and the focus
// rectangle lie on a face. Sizes are pixels at 96 dots per inch.
#pragma once

namespace hizlikdv::label1 {

struct Place {
    int left;
    int top;
    int width;
    int height;
};

struct Colour {
    int red;
    int green;
    int blue;
};

struct Button {
    const char* name;     // the object's name, as the tests find it
    const char* caption;  // UTF-8
    Place place;          // in the client area; it stays there when the window is resized
    Colour face;
    const char* fontface;  // bold, pointsize points
};

inline constexpr int clientwidth = 428;
inline constexpr int clientheight = 354;
inline constexpr int pointsize = 18;

// The caption of sikistir. Its runs of spaces are what put the line break between
// the change from 8 to 10 and the change from 18 to 20: keep them.
inline constexpr Button sikistir = {"sikistir",
                                    "      KDV   8 LERİ KDV 10                 KDV  18 LERİ KDV 20 YAP",
                                    {20, 10, 383, 223},
                                    {128, 255, 128},
                                    "Arial"};
inline constexpr Button framekapat = {"framekapat", "KAPAT", {16, 240, 385, 89}, {255, 128, 128}, "MS Sans Serif"};

// A caption keeps clear of the bevel (2 pixels) and a pixel of air on each side;
// the focus rectangle lies in that margin, this far inside the face.
inline constexpr int captionmargin = 4;
inline constexpr int focusinset = 3;

}  // namespace hizlikdv::label1
