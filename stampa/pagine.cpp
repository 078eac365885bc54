#include "stampa/pagine.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace schede {

namespace {

// The faces the sheet is set in: installed with the game (fonts-liberation2), TrueType, so a
// PDF carries them inside and prints the same everywhere.
const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");

QFont faccia(const QString& famiglia, double punti, bool grassetto = false) {
    QFont font(famiglia);
    font.setStyleHint(famiglia == kSerif ? QFont::Serif : QFont::SansSerif);
    font.setPointSizeF(punti);
    font.setBold(grassetto);
    // Kerning moves the digits of a number apart by fractions of a dot from one size to
    // another; without it every exercise is set as evenly as the child will write it.
    font.setKerning(false);
    return font;
}

// Draws one sheet on one device: lengths are in the device's own dots, measured from the
// top left corner of the area within the margins.
class Pagine {
  public:
    Pagine(QPagedPaintDevice& device, QPainter& painter, const Testo& testo)
        : device_(device), painter_(painter), testo_(testo),
          millimetro_(device.logicalDpiY() / 25.4), larghezza_(device.width()),
          altezza_(device.height()) {}

    void esercizi() {
        intestazione();
        titolo(testo_.titolo);
        const QFont font = faccia(kSans, 15);
        const QFontMetricsF misure(font, &device_);
        // Each exercise with about three lines of its own size below it for the working.
        const double riga = misure.lineSpacing();
        const double blocco = riga + 3 * riga * 1.25;
        for (const std::string& e : testo_.esercizi) {
            if (y_ + blocco > fondo())
                nuovaPagina();
            painter_.setFont(font);
            painter_.drawText(QPointF(0, y_ + misure.ascent()), QString::fromUtf8(e));
            y_ += blocco;
        }
    }

    void soluzioni() {
        nuovaPagina();
        chiave_ = true;
        titolo(testo_.titoloSoluzioni);
        const QFont font = faccia(kSerif, 13);
        const QFontMetricsF misure(font, &device_);
        const double riga = misure.lineSpacing();
        for (const std::string& s : testo_.soluzioni) {
            const std::vector<QString> righe = spezza(QString::fromUtf8(s), misure);
            const double blocco = static_cast<double>(righe.size()) * riga;
            if (y_ + blocco > fondo())
                nuovaPagina();
            painter_.setFont(font);
            // The lines after the first stand under the first step, past "k. ".
            const QString testo = QString::fromUtf8(s);
            const double rientro = misure.horizontalAdvance(testo.left(testo.indexOf(' ') + 1));
            for (std::size_t i = 0; i < righe.size(); ++i) {
                painter_.drawText(QPointF(i == 0 ? 0 : rientro, y_ + misure.ascent()), righe[i]);
                y_ += riga;
            }
            y_ += 2 * millimetro_;
        }
    }

    void fine() { piede(); }

  private:
    double mm(double millimetri) const { return millimetri * millimetro_; }

    // Where the page's text ends: above the foot.
    double fondo() const { return altezza_ - mm(10); }

    void nuovaPagina() {
        piede();
        device_.newPage();
        ++pagina_;
        y_ = 0;
    }

    // The lines for the child's name, class and date, across the whole width.
    void intestazione() {
        const QFont font = faccia(kSans, 12);
        const QFontMetricsF misure(font, &device_);
        painter_.setFont(font);
        painter_.setPen(QPen(Qt::black, mm(0.25)));
        const double base = y_ + misure.ascent();
        // The parts of the width: a long line for the name, shorter ones for class and date.
        const double parti[] = {0.52, 0.20, 0.28};
        double x = 0;
        for (std::size_t i = 0; i < testo_.campi.size(); ++i) {
            const double fine = x + parti[i] * larghezza_;
            const QString campo = QString::fromUtf8(testo_.campi[i]);
            painter_.drawText(QPointF(x, base), campo);
            const double inizio = x + misure.horizontalAdvance(campo) + mm(2);
            const double termine = i + 1 < testo_.campi.size() ? fine - mm(5) : fine;
            painter_.drawLine(QPointF(inizio, base + mm(0.8)), QPointF(termine, base + mm(0.8)));
            x = fine;
        }
        y_ += misure.lineSpacing() + mm(9);
    }

    // The heading of the exercises or of the key: the title with the sheet's code on its
    // right, the level below, and a rule.
    void titolo(const std::string& parola) {
        const QFont grande = faccia(kSans, 22, true);
        const QFontMetricsF misureGrande(grande, &device_);
        const QFont piccolo = faccia(kSans, 13, true);
        const QFontMetricsF misurePiccolo(piccolo, &device_);
        const double base = y_ + misureGrande.ascent();
        painter_.setFont(grande);
        painter_.drawText(QPointF(0, base), QString::fromUtf8(parola));
        painter_.setFont(piccolo);
        const QString codice = QString::fromUtf8(testo_.scheda);
        painter_.drawText(QPointF(larghezza_ - misurePiccolo.horizontalAdvance(codice), base),
                          codice);
        y_ += misureGrande.lineSpacing() + mm(1);

        const QFont normale = faccia(kSans, 12);
        const QFontMetricsF misure(normale, &device_);
        painter_.setFont(normale);
        painter_.drawText(QPointF(0, y_ + misure.ascent()), QString::fromUtf8(testo_.livello));
        y_ += misure.lineSpacing() + mm(2);
        painter_.setPen(QPen(Qt::black, mm(0.4)));
        painter_.drawLine(QPointF(0, y_), QPointF(larghezza_, y_));
        y_ += mm(8);
    }

    // The foot of a page: which sheet and which page, so loose pages find their place again.
    void piede() {
        const QFont font = faccia(kSerif, 9);
        const QFontMetricsF misure(font, &device_);
        painter_.setFont(font);
        painter_.setPen(Qt::darkGray);
        const QString testo =
            (chiave_ ? QString::fromUtf8(testo_.titoloSoluzioni) + QStringLiteral(" \u00b7 ")
                     : QString()) +
            QString::fromUtf8(testo_.scheda) + QStringLiteral(" \u00b7 pagina %1").arg(pagina_);
        painter_.drawText(
            QPointF(larghezza_ - misure.horizontalAdvance(testo), altezza_ - misure.descent()),
            testo);
        painter_.setPen(Qt::black);
    }

    // A line of the key as the lines that fit the width: broken only before an " = ", each
    // line after the first beginning with its "=".
    std::vector<QString> spezza(const QString& testo, const QFontMetricsF& misure) const {
        const QString uguale = QStringLiteral(" = ");
        const QStringList pezzi = testo.split(uguale);
        std::vector<QString> righe{pezzi.constFirst()};
        const double spazio =
            larghezza_ - misure.horizontalAdvance(testo.left(testo.indexOf(QLatin1Char(' ')) + 1));
        for (qsizetype i = 1; i < pezzi.size(); ++i) {
            const QString seguito = righe.back() + uguale + pezzi[i];
            const double limite = righe.size() == 1 ? larghezza_ : spazio;
            if (misure.horizontalAdvance(seguito) <= limite)
                righe.back() = seguito;
            else
                righe.push_back(QStringLiteral("= ") + pezzi[i]);
        }
        return righe;
    }

    QPagedPaintDevice& device_;
    QPainter& painter_;
    const Testo& testo_;
    const double millimetro_;
    const double larghezza_;
    const double altezza_;
    double y_ = 0;
    int pagina_ = 1;
    bool chiave_ = false;
};

QString impossibile(const QString& percorso, const QString& motivo) {
    return QStringLiteral("Impossibile scrivere il file %1: %2").arg(percorso, motivo);
}

// The reason of a failure from the system's error number when the call left one, else
// from what the file can tell.
QString motivo(int errore, const QSaveFile& file) {
    if (errore != 0)
        return QString::fromUtf8(motivoDiSistema(errore));
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isWritable())
        return QString::fromUtf8(motivoDiSistema(EACCES));
    return file.errorString();
}

} // namespace

QPageLayout impaginazione() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 15, 15, 15),
                       QPageLayout::Millimeter);
}

bool disegnaScheda(const Scheda& scheda, bool soluzioni, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const Testo testo = testoDi(scheda);
    Pagine pagine(device, painter, testo);
    pagine.esercizi();
    if (soluzioni)
        pagine.soluzioni();
    pagine.fine();
    return painter.end();
}

QString scriviPdf(const Scheda& scheda, bool soluzioni, const QString& percorso) {
    if (QFileInfo(percorso).isDir())
        return impossibile(percorso, QString::fromUtf8(motivoDiSistema(EISDIR)));
    QSaveFile file(percorso);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int errore = errno;
        return impossibile(percorso, motivo(errore, file));
    }
    bool disegnata = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(kRisoluzionePdf);
        writer.setPageLayout(impaginazione());
        writer.setTitle(QStringLiteral("Espressioni - Scheda %1").arg(scheda.codice));
        writer.setCreator(QStringLiteral("quorvani"));
        disegnata = disegnaScheda(scheda, soluzioni, writer);
    }
    if (!disegnata) {
        // Never committed, the temporary file goes with `file`; nothing takes the name.
        return impossibile(percorso, QStringLiteral("le pagine non si possono disegnare"));
    }
    errno = 0;
    if (!file.commit()) {
        const int errore = errno;
        return impossibile(percorso, motivo(errore, file));
    }
    return {};
}

bool stampaScheda(const Scheda& scheda, bool soluzioni, QPrinter& printer) {
    printer.setDocName(QStringLiteral("Scheda %1").arg(scheda.codice));
    return disegnaScheda(scheda, soluzioni, printer);
}

int scriviDallaRiga(const RichiestaRiga& richiesta, generator::Livello livello, std::ostream& out,
                    std::ostream& err) {
    // The pages need Qt's fonts, which need an application; with no window to show it runs
    // on the offscreen platform, so no display is wanted nor opened.
    std::unique_ptr<QGuiApplication> app;
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char nome[] = "quorvani";
        static char* argv[] = {nome, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const int codice = richiesta.codice.value_or(codiceACaso());
    const Scheda scheda = richiesta.tappa
                              ? faiSchedaDellaTappa(*richiesta.tappa, richiesta.quantita, codice)
                              : faiScheda(livello, richiesta.quantita, codice);
    const QString errore =
        scriviPdf(scheda, richiesta.soluzioni, QString::fromUtf8(richiesta.file));
    if (!errore.isEmpty()) {
        err << "quorvani: " << errore.toStdString() << '\n' << std::flush;
        return 1;
    }
    out << "Scheda " << std::to_string(codice) << '\n' << std::flush;
    return 0;
}

} // namespace schede
