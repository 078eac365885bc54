// La lavagna: a second window that writes the working of the exercise just judged, a line a
// step, as a teacher writes it on the board. Before the verdict the child may write their own
// working there, a line at a time, each line checked at once. It never takes the focus from
// the game by itself: only when the child asks to write, and it gives it back with Esc.
#pragma once

#include "assets/assets.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace sessione {
struct Giudizio;
struct RigaScritta;
struct Spiegazione;
} // namespace sessione

class Lavagna : public QWidget {
    Q_OBJECT

  public:
    // The colours of the parts each line works out, by the bracket they came from: the same
    // three as the background picture's brackets, and one for the level outside them all.
    static constexpr QRgb kColoreTonde = 0xFF000000u | assets::kColoreTonde;   // ( )
    static constexpr QRgb kColoreQuadre = 0xFF000000u | assets::kColoreQuadre; // [ ]
    static constexpr QRgb kColoreGraffe = 0xFF000000u | assets::kColoreGraffe; // { }
    static constexpr QRgb kColoreFuori = 0xFFE3B5FF; // outside every bracket
    // The first line of the child's working that goes another way: yellow chalk, a colour of
    // its own, underlined too so that it stands out without the colour.
    static constexpr QRgb kColoreDiverso = 0xFFFFD166;

    static constexpr QRgb kColoreLavagna = 0xFF1F3D2C;
    static constexpr QRgb kColoreGesso = 0xFFF4F1E6;
    static constexpr QRgb kColoreCornice = 0xFF7A5233;

    // The invitation shown before a verdict.
    static inline const QString kInvito =
        QStringLiteral("Prova a calcolarla tu! Dopo la tua risposta, qui vedrai tutti i passaggi.");
    // The heading of the working that probably led to a wrong answer.
    static inline const QString kForse = QStringLiteral("Forse hai fatto cos\u00EC:");
    // The heading of the working the child wrote, after the verdict.
    static inline const QString kTuoi = QStringLiteral("I tuoi passaggi:");
    // The label of the box where the child writes a line of working.
    static inline const QString kScriviTu = QStringLiteral("Scrivi tu i passaggi");
    // What a screen reader says of the first line of that working that goes another way.
    static inline const QString kQuiDiverso =
        QStringLiteral("Qui \u00E8 diverso dai passaggi giusti");

    // The size of its writing area at its normal chalk, before any room is given to it.
    static constexpr QSize kNormale{640, 460};
    // The smallest chalk, as a share of the normal one, that it uses before breaking its
    // lines, and the smallest it ever uses.
    static constexpr double kScalaSenzaSpezzare = 0.5;
    static constexpr double kScalaMinima = 0.25;

    // A top-level window titled "La lavagna" (object name "Lavagna"), even with a parent.
    explicit Lavagna(QWidget* parent = nullptr);

    // The room on the desktop its frame may take beside the game (see sessione::postoLavagna):
    // it grows within it as it writes, and where its writing would not fit at the normal
    // size, its chalk is made smaller and its lines broken, so that all of it shows there.
    // An empty room leaves it as large as its writing needs, wherever it stands.
    void setSpazio(const QRect& spazio);
    const QRect& spazio() const { return spazio_; }
    // The size of its window at the normal chalk for what it now writes: kNormale or more.
    QSize misuraVoluta();
    // The chalk now, as a share of the normal one; and whether its lines are broken.
    double scala() const { return scala_; }
    bool righeSpezzate() const { return spezza_; }

    // Before a verdict: the exercise and the invitation to answer first, never its working,
    // and the box where the child may write their own.
    void mostraEsercizio(const QString& shown);

    // Puts the keys in the box of the child's working, before a verdict: the child asked.
    void scrivi();
    // True while the box of the child's working has the keys.
    bool scrivendo() const { return scrivendo_; }
    // Writes the line just checked under the others, marked when wrong, or says what to do
    // about it; the box is emptied for the next line.
    void mostraRiga(const sessione::RigaScritta& riga);
    // In the path: the button "Primo passo" shows before the verdict.
    void setPercorso(bool percorso);
    // Writes the first line of the working under the exercise: the help the child asked for.
    void mostraPrimoPasso(const QString& riga);

    // After a verdict: the whole working of the exercise judged, and the answer beside the
    // value when it was wrong; below, for a wrong answer a known mistake explains, the
    // working that probably led there, its first line unlike the right working marked, and
    // the rule or the fact to remember, as the game core diagnosed it.
    void mostraPassaggi(const sessione::Giudizio& giudizio);

    // The desktop's frame around the window, as far as it is known.
    QMargins cornice() const;

  signals:
    // The child pressed Enter on a line of their working.
    void rigaScritta(const QString& riga);
    // The child asked for the first line of the working ("Primo passo").
    void primoPassoChiesto();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Empties the board of the previous exercise.
    void cancella();
    // Adds one line of the board, with its spoken form; `breakable` is the same text with
    // the places it may break at, for a narrow board.
    QLabel* scriviRiga(const QString& richText, const QString& breakable, const QString& spoken,
                       bool big);
    // Writes the working that probably led to the answer, and what to remember.
    void scriviForse(const sessione::Spiegazione& spiegazione);
    // Writes the lines the child wrote before answering, the first wrong one marked.
    void scriviTuoi(const sessione::Giudizio& giudizio);
    // Writes the sentence to remember.
    void scriviConsiglio(const sessione::Spiegazione& spiegazione);
    // A line of the child's, under the heading `forse_` holds: `marked` as going another way.
    QLabel* scriviSotto(const QString& name, const QString& text, bool first, bool marked,
                        const QString& description);
    // Gives the keys back to the game, when the box has them.
    void restituisci();
    // Grows the shown window to what it writes, within its room, the chalk smaller where
    // the room is short.
    void adatta();
    // Writes with chalk `scala` times the normal, lines broken where `spezza`.
    void applicaScala(double scala, bool spezza);
    // The writing area's width its lines need unbroken, and its height at `larghezza`.
    int larghezzaMinima() const;
    int altezzaPer(int larghezza) const;
    void senzaFuoco();

    QRect spazio_;
    double scala_ = 1.0;
    bool spezza_ = false;
    bool adattando_ = false;
    // How many times more it may fit itself again after the desktop moved or framed it,
    // until the next thing it writes: a desktop that keeps it elsewhere gets no endless fight.
    int ritocchi_ = 0;
    // The desktop's frame as it was when it last fitted itself, and the watch that notices
    // the frame a desktop adds a moment after the window shows: that moves no window, so no
    // event tells of it.
    QMargins corniceNota_;
    QTimer* controllo_ = nullptr;
    int controlli_ = 0;
    QVBoxLayout* board_ = nullptr;
    QVBoxLayout* righe_ = nullptr;
    QVBoxLayout* forse_ = nullptr;
    QLabel* invito_ = nullptr;
    QWidget* scrittura_ = nullptr; // the box of the child's working and its label
    QLineEdit* riga_ = nullptr;
    QLabel* messaggio_ = nullptr; // what to do about the line just checked
    QPushButton* primoPasso_ = nullptr;
    bool percorso_ = false;
    bool scrivendo_ = false;
    // The window that last had the focus: the game, which gets it back at once should a
    // desktop activate the board anyway.
    QPointer<QWidget> gioco_;
};
