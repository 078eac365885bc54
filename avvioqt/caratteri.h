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

// What a control writes in a face: the game's own texts, which the faces hold every letter of,
// or a name a player typed, which may hold letters of any script.
enum class Testo { Nostro, Nome };

// The font `spec` names, from the faces this system has: sizes are points at 96 dots per
// inch, as the layout was drawn. Only a name may fall back on other faces for letters the
// face lacks: the game's own texts are drawn in the one face, with no search of the system's
// faces for fallbacks (which the first text of each face would otherwise wait for).
QFont font(const FontSpec& spec, Testo testo = Testo::Nostro);

// Registers the faces the program brings along; call once, after the application starts.
void registerFonts();

} // namespace caratteri
