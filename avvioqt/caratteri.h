// The faces of the window. The layout was drawn with faces of another system; each is
// matched by the face this one has, and the bitmap face by its own cells where it has them.
#pragma once

#include <QFont>

namespace caratteri {

// A font as the layout names it; pointSize 0 is the window's font.
struct FontSpec {
    const char* family = nullptr;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
};

// MS Sans Serif 18 pt bold, the window's own font.
inline constexpr FontSpec kWindowFont{"MS Sans Serif", 18, true, false};

// The font `spec` names, from the faces this system has: sizes are points at 96 dots per
// inch, as the layout was drawn.
QFont font(const FontSpec& spec);

// Registers the faces the program brings along; call once, after the application starts.
void registerFonts();

} // namespace caratteri
