// La lavagna: a second window that writes the working of the exercise just judged, a line a
// step, as a teacher writes it on the board. It never takes the focus from the game.
#pragma once

#include "assets/assets.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace sessione {
struct Spiegazione;
}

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
    // What a screen reader says of the first line of that working that goes another way.
    static inline const QString kQuiDiverso =
        QStringLiteral("Qui \u00E8 diverso dai passaggi giusti");

    // A top-level window titled "La lavagna" (object name "Lavagna"), even with a parent.
    explicit Lavagna(QWidget* parent = nullptr);

    // Before a verdict: the exercise and the invitation to answer first, never its working.
    void mostraEsercizio(const QString& shown);

    // After a verdict: the whole working of `shown`, and `answerGiven` beside the value when
    // the answer was not `right`; below, for a wrong answer a known mistake explains, the
    // working that probably led there, its first line unlike the right working marked, and
    // the rule or the fact to remember.
    void mostraPassaggi(const QString& shown, const QString& answerGiven, bool right);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Empties the board of the previous exercise.
    void cancella();
    // Adds one line of the board, with its spoken form.
    QLabel* scriviRiga(const QString& richText, const QString& spoken, bool big);
    // Writes the working that probably led to the answer, and what to remember.
    void scriviForse(const sessione::Spiegazione& spiegazione);
    // Grows the shown window to what it writes.
    void adatta();
    void senzaFuoco();

    QVBoxLayout* righe_ = nullptr;
    QVBoxLayout* forse_ = nullptr;
    QLabel* invito_ = nullptr;
    // The window that last had the focus: the game, which gets it back at once should a
    // desktop activate the board anyway.
    QPointer<QWidget> gioco_;
};
