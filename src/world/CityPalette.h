// The colours the city is painted in. The city's meshes carry them as vertex colours, so the whole
// city shares one lit material and a chunk's surfaces draw in one go.
#pragma once

#include <array>

#include "platform/engine/Color.h"

// Holds the city's colours as compile-time constants, so a mesher can pass one straight to its
// batch without a palette object. Road, ramp, prop and scenery code reads the single colours by
// name, while the arrays serve places that pick one of several by index. Darker derives shades
// from these colours, so a part in shadow follows when its base colour changes. The fourth number
// of each colour is alpha, and only the three water colours have it below 255.
struct CityPalette {
    using C = engine::Color32;

    // ---- roads
    static constexpr C street{88, 88, 92, 255};
    static constexpr C avenue{80, 80, 84, 255};
    static constexpr C highway{92, 92, 96, 255};
    static constexpr C bridge{92, 80, 70, 255};
    // Covers the sides and underside of raised roads; their tops take the asphalt colour of the
    // strip's kind.
    static constexpr C deck{128, 126, 122, 255};
    static constexpr C barrier{196, 194, 188, 255};
    static constexpr C pillar{140, 138, 134, 255};
    static constexpr C paintWhite{232, 232, 226, 255};
    static constexpr C paintYellow{236, 186, 40, 255};

    // ---- ground
    static constexpr C pavement{168, 166, 158, 255};
    static constexpr C kerb{198, 196, 188, 255};
    static constexpr C grass{78, 128, 58, 255};
    static constexpr C sand{214, 192, 130, 255};
    static constexpr C dirt{120, 96, 70, 255};
    static constexpr C lakeBed{150, 132, 96, 255};
    // Alpha falls from 218 through 205 to 170 towards the shallows, so under alpha blending the
    // bed shows through most there.
    static constexpr C water{30, 82, 132, 218};
    static constexpr C waterMiddle{44, 110, 148, 205};
    static constexpr C waterShallow{78, 152, 162, 170};

    // ---- ramps
    static constexpr C rampPath{150, 140, 128, 255};
    // Only the two sloping faces take this colour; the upright faces and the flanks take rampSide.
    static constexpr C rampWedge{178, 72, 52, 255};
    static constexpr C rampSide{120, 60, 48, 255};

    // ---- buildings: facade colours by style; windows; roofs are the facade darkened
    static constexpr std::array<C, 8> facades{
        C{196, 182, 160, 255}, C{170, 94, 74, 255},   C{150, 160, 170, 255}, C{214, 206, 186, 255},
        C{120, 112, 104, 255}, C{186, 150, 110, 255}, C{104, 128, 140, 255}, C{226, 222, 214, 255}};
    static constexpr C door{70, 52, 40, 255};
    static constexpr C shopGlass{44, 60, 76, 255};
    static constexpr C shopGlassLit{250, 226, 170, 255};
    static constexpr C shopFrame{52, 54, 58, 255};
    static constexpr std::array<C, 6> signs{C{180, 40, 36, 255},  C{30, 80, 150, 255}, C{30, 120, 70, 255},
                                            C{210, 160, 40, 255}, C{60, 60, 64, 255},  C{220, 220, 214, 255}};
    static constexpr std::array<C, 4> awnings{C{170, 40, 40, 255}, C{40, 100, 60, 255}, C{40, 70, 130, 255},
                                              C{200, 140, 50, 255}};
    static constexpr std::array<C, 4> roofs{C{92, 90, 88, 255}, C{110, 104, 96, 255}, C{74, 76, 80, 255},
                                            C{128, 122, 112, 255}};
    static constexpr C roofUnit{170, 172, 170, 255};
    static constexpr C tank{120, 90, 64, 255};
    // Works in whole numbers and drops the fraction: 62, 112, 48 at 75 percent gives 46, 84, 36.
    // Alpha stays as it is. Keep percent between 0 and 100, because a larger one can push a
    // channel past 255, where the cast to eight bits wraps round.
    static constexpr C Darker(C c, int percent) {
        return {static_cast<uint8_t>(c.r * percent / 100), static_cast<uint8_t>(c.g * percent / 100),
                static_cast<uint8_t>(c.b * percent / 100), c.a};
    }

    // ---- street furniture and nature
    static constexpr C lampPole{64, 68, 72, 255};
    static constexpr C lampHead{236, 232, 210, 255};
    static constexpr C streetSign{30, 110, 60, 255};
    static constexpr C benchWood{130, 88, 52, 255};
    static constexpr C hedge{58, 100, 44, 255};
    static constexpr C bark{84, 64, 46, 255};
    // Trees pick from the whole array by its size, but park bushes index the first three entries
    // directly, so it must keep at least three.
    static constexpr std::array<C, 4> leaves{C{62, 112, 48, 255}, C{82, 128, 52, 255}, C{50, 96, 56, 255},
                                             C{104, 130, 58, 255}};

    // ---- props
    static constexpr C coneOrange{240, 110, 20, 255};
    // Also colours the upper half of the barrier prop, so changing it alters more than the cone's
    // band.
    static constexpr C coneWhite{235, 235, 230, 255};
    static constexpr C barrierRed{200, 40, 30, 255};
    static constexpr C binGreen{40, 90, 50, 255};
    static constexpr C binLid{28, 40, 30, 255};
    static constexpr C crate{150, 105, 60, 255};
};
