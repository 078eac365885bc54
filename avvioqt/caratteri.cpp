#include "avvioqt/caratteri.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace caratteri {
namespace {

// MS Sans Serif is a bitmap face; the copy this system has holds the cells of 13, 16 and
// 20 pixels (8, 10 and 12 points). A size it holds is drawn with it; any other size with
// the nearest scalable sans, as the bitmap cannot be scaled. 0 when it has no such cell.
int msSansSerifStrike(int emPixels) {
    static const bool present = QFontDatabase::families().contains("MS Sans Serif");
    // On a scaled screen the cell would be drawn at its own size, too small for the layout.
    if (!present || (qGuiApp != nullptr && qGuiApp->devicePixelRatio() != 1.0))
        return 0;
    const long cell = std::lround(emPixels * 1.21);
    for (int strike : {13, 16, 20}) {
        if (std::abs(cell - strike) <= 1)
            return strike;
    }
    return 0;
}

// Of `wanted`, in order, the faces this system has; all of them when it has none, so that Qt
// chooses as it would. Asking Qt first for a face the system lacks costs a search of the
// system's faces for a stand-in, a few hundred microseconds a face at the start.
QStringList present(const QStringList& wanted) {
    static const QStringList installed = QFontDatabase::families();
    QStringList out;
    for (const QString& face : wanted)
        if (installed.contains(face, Qt::CaseInsensitive))
            out << face;
    return out.isEmpty() ? wanted : out;
}

} // namespace

QFont font(const FontSpec& spec, Testo testo) {
    const std::string_view family = spec.family != nullptr ? spec.family : kWindowFont.family;
    const double points = spec.pointSize > 0 ? spec.pointSize : kWindowFont.pointSize;
    const int pixels = static_cast<int>(std::lround(points * 96.0 / 72.0));
    QFont f;
    f.setPixelSize(pixels);
    // The faces named by the layout, then their metric-compatible stand-ins.
    if (family == "Times New Roman") {
        f.setFamilies(present({"Times New Roman", "Liberation Serif"}));
    } else if (family == "Arial") {
        f.setFamilies(present({"Arial", "Liberation Sans"}));
    } else if (family == "Arial Black") {
        f.setFamilies(present({"Arial Black", "Liberation Sans"}));
    } else if (const int strike = msSansSerifStrike(pixels); strike > 0) {
        f.setFamilies(present({"MS Sans Serif", "Liberation Sans"}));
        f.setPixelSize(strike);
    } else {
        f.setFamilies(present({"Liberation Sans", "Arial"}));
    }
    const bool bold = spec.pointSize > 0 ? spec.bold : kWindowFont.bold;
    f.setWeight(family == "Arial Black" ? QFont::Black : (bold ? QFont::Bold : QFont::Normal));
    f.setItalic(spec.italic);
    if (testo == Testo::Nostro)
        f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void registerFonts() {
    // The bitmap-era face the layout was drawn with, shipped by fonts-wine.
    static const char* const kMsSansSerif = "/usr/share/wine/fonts/ms_sans_serif.ttf";
    if (QFile::exists(kMsSansSerif))
        QFontDatabase::addApplicationFont(kMsSansSerif);
}

} // namespace caratteri
