/*
 * Gives the game window's controls the names and descriptions a screen reader speaks. describe
 * looks up each direct child of the window by object name in one table. A label whose row asks for
 * its value gets its name stored in the kSpokenName property, and speakCaption builds its
 * accessible name from that name and the caption it has when it is called, so the label's spoken
 * value is only as fresh as the last call. announce rewrites the descriptions of the answer box
 * and the next button after each exercise or verdict, reading the expression aloud through
 * spokenExpression.
 */
#include "window/accessibile.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <utility>

namespace accessibile {
namespace {

// One table row per control, keyed by object name; several controls share a spoken name, such as
// Label11 and lblconto.
struct Spoken {
    const char* control;
    const char* name;
    const char* description;
    bool showsValue; // the name is followed by the caption
};

// clang-format off
constexpr Spoken kSpoken[] = {
    {"Label2", "Espressione", "L'espressione da calcolare", true},
    {"Label4", "Uguale", "Il risultato va scritto nella casella a destra", false},
    {"txtAnswer", "Risultato", "Scrivi il risultato e premi Invio", false},
    {"Image1", "Cronometro", "La partita dura quindici minuti", false},
    {"Label11", "Tempo restante", "Sotto, il tempo che resta per giocare", false},
    {"lblconto", "Tempo restante", "Ore, minuti e secondi che restano alla fine della partita", true},
    {"lblTime", "Timer", "Il tempo della partita", false},
    {"lblMessage", "Esito", "Il giudizio sull'ultima risposta", true},
    {"Label6", "Risposte esatte", "Sotto, il numero delle risposte esatte", false},
    {"Label3", "Risposte totali", "Sotto, il numero di tutte le risposte", false},
    {"lblScore", "Risposte esatte", "Il tuo punteggio: le risposte esatte", true},
    {"lblScore2", "Risposte totali", "Tutte le risposte che hai dato", true},
    {"Label1", "Risposte errate", "Sotto, il numero delle risposte errate", false},
    {"lblScore1", "Risposte errate", "Le risposte sbagliate", true},
    {"cmdNext", "Nuovo calcolo", "Passa alla prossima espressione", false},
    {"cmdExit1", "Esci", "Termina la partita e registra il record", false},
    {"Label12", "Il record \u00E8 di", "Il miglior punteggio di tutte le partite", false},
    {"lblnome", "Nome del record", "Chi ha fatto il record", true},
    {"Label13", "con punti", "I punti del record", false},
    {"lblpunti", "Punti del record", "Il punteggio del record", true},
    {"Label5", "Sfidante", "Chi sta giocando", false},
    {"lblnome1", "Sfidante", "Il tuo nome", true},
};
// clang-format on

const Spoken* spokenFor(const QString& control) {
    // A linear search in which the first row with the object name wins.
    for (const Spoken& s : kSpoken) {
        if (control == QLatin1String(s.control))
            return &s;
    }
    // A control that is not in the table: describe leaves it untouched and defaultDescription
    // gives an empty string.
    return nullptr;
}

QString defaultDescription(const char* control) {
    const Spoken* s = spokenFor(QLatin1String(control));
    return s != nullptr ? QString::fromUtf8(s->description) : QString();
}

// Only a change is sent on: every new description is an event that a screen reader may speak.
void setDescription(QWidget* widget, const QString& text) {
    if (widget->accessibleDescription() != text)
        widget->setAccessibleDescription(text);
}

} // namespace

void describe(QWidget* client) {
    // Only direct children are searched, so a listed control nested inside another widget is not
    // found.
    const QList<QWidget*> children = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* widget : children) {
        const Spoken* s = spokenFor(widget->objectName());
        if (s == nullptr)
            continue;
        // Every listed control gets its description, whichever branch below sets its name.
        widget->setAccessibleDescription(QString::fromUtf8(s->description));
        auto* label = qobject_cast<QLabel*>(widget);
        // A showsValue row on a widget that is not a QLabel falls to the plain name.
        if (s->showsValue && label != nullptr) {
            label->setProperty(kSpokenName, QString::fromUtf8(s->name));
            speakCaption(label);
        } else {
            widget->setAccessibleName(QString::fromUtf8(s->name));
        }
    }
}

void speakCaption(QLabel* label) {
    const QString name = label->property(kSpokenName).toString();
    // Labels that describe never marked have no stored name, so their accessible name is left
    // alone.
    if (name.isEmpty())
        return;
    const QString value = label->text().simplified();
    // For example, the name "Risposte esatte" with the caption " 12 " gives "Risposte esatte: 12";
    // an empty caption speaks the name alone.
    const QString spoken = value.isEmpty() ? name : name + QStringLiteral(": ") + value;
    if (label->accessibleName() != spoken)
        label->setAccessibleName(spoken);
}

// Each sign in the table becomes its word, blanks are dropped, and every other run of characters
// between signs is one word: "(3+4) x 2" gives "aperta tonda 3 più 4 chiusa tonda per 2", while "1
// 2" reads as "12".
QString spokenExpression(const QString& shown) {
    struct Sign {
        char sign;
        const char* word;
    };
    static constexpr Sign kSigns[] = {
        {'+', "pi\u00F9"},      {'-', "meno"},          {'x', "per"},
        {'*', "per"},           {':', "diviso"},        {'/', "diviso"},
        {'(', "aperta tonda"},  {')', "chiusa tonda"},  {'[', "aperta quadra"},
        {']', "chiusa quadra"}, {'{', "aperta graffa"}, {'}', "chiusa graffa"},
    };
    QStringList words;
    QString number;
    for (const QChar c : shown) {
        const Sign* sign = nullptr;
        for (const Sign& s : kSigns) {
            if (c == QLatin1Char(s.sign))
                sign = &s;
        }
        if (sign == nullptr) {
            if (!c.isSpace())
                number += c;
            continue;
        }
        // Pushes the finished number and empties it in one step, so the next run starts fresh.
        if (!number.isEmpty())
            words << std::exchange(number, QString());
        words << QString::fromUtf8(sign->word);
    }
    // A number at the end has no sign after it to push it.
    if (!number.isEmpty())
        words << number;
    return words.join(QLatin1Char(' '));
}

void announce(QLineEdit* txtAnswer, QToolButton* cmdNext, const QString& exercise,
              const QString& verdict) {
    // With no exercise the box keeps its table description; otherwise, for example, "Quanto fa 3
    // più 4? Scrivi il risultato e premi Invio".
    const QString ask = exercise.isEmpty()
                            ? defaultDescription("txtAnswer")
                            : QStringLiteral("Quanto fa %1? %2")
                                  .arg(spokenExpression(exercise), defaultDescription("txtAnswer"));
    setDescription(txtAnswer, ask);
    // Simplified, so a verdict of blanks alone counts as none and the button returns to its table
    // description.
    const QString said = verdict.simplified();
    setDescription(cmdNext, said.isEmpty()
                                ? defaultDescription("cmdNext")
                                : said + QStringLiteral(" Premi Invio per un nuovo calcolo."));
}

} // namespace accessibile
