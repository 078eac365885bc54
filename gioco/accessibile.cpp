/*
 * Turns the rows of `tabella` into accessible names and descriptions, and keeps the texts that
 * change with the game up to date. A label that speaks its value keeps its spoken name in a
 * dynamic property, which `speakCaption` joins to the label's current text each time it is called.
 * `spokenExpression` turns a shown exercise into words, and `announce` puts it and the verdict on
 * the two controls that take the focus, writing a description only when it differs.
 */
#include "gioco/accessibile.h"

#include "gioco/tabella.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <utility>

namespace accessibile {
namespace {

QString defaultDescription(const char* control) {
    return QString::fromUtf8(tabella::riga(control).description);
}

// Only a change is sent on: every new description is an event that a screen reader may speak.
void setDescription(QWidget* widget, const QString& text) {
    if (widget->accessibleDescription() != text)
        widget->setAccessibleDescription(text);
}

} // namespace

void describe(QWidget* control, const tabella::Controllo& row) {
    control->setAccessibleDescription(QString::fromUtf8(row.description));
    auto* label = qobject_cast<QLabel*>(control);
    // A row that speaks a value but whose control is not a label falls to the fixed name below.
    if (row.speaksValue && label != nullptr) {
        label->setProperty(kSpokenName, QString::fromUtf8(row.spokenName));
        speakCaption(label);
    } else {
        control->setAccessibleName(QString::fromUtf8(row.spokenName));
    }
}

void speakCaption(QLabel* label) {
    const QString name = label->property(kSpokenName).toString();
    // Labels never given the property (fixed captions) keep their name untouched.
    if (name.isEmpty())
        return;
    const QString value = label->text().simplified();
    // Name "Risposte esatte" and text " 3 " give "Risposte esatte: 3"; an empty text gives the
    // name alone.
    const QString spoken = value.isEmpty() ? name : name + QStringLiteral(": ") + value;
    if (label->accessibleName() != spoken)
        label->setAccessibleName(spoken);
}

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
        // Any other character except white space joins the number being gathered, so "1 2" is read
        // as "12".
        if (sign == nullptr) {
            if (!c.isSpace())
                number += c;
            continue;
        }
        // A sign closes the gathered number first: "12+3" gives "12", "più", then "3" from the
        // end.
        if (!number.isEmpty())
            words << std::exchange(number, QString());
        words << QString::fromUtf8(sign->word);
    }
    if (!number.isEmpty())
        words << number;
    return words.join(QLatin1Char(' '));
}

void announce(QLineEdit* txtAnswer, QToolButton* cmdNext, const QString& exercise,
              const QString& verdict) {
    // With no exercise the box keeps its table description; else "Quanto fa 2 per 3? " precedes
    // it.
    const QString ask = exercise.isEmpty()
                            ? defaultDescription("txtAnswer")
                            : QStringLiteral("Quanto fa %1? %2")
                                  .arg(spokenExpression(exercise), defaultDescription("txtAnswer"));
    setDescription(txtAnswer, ask);
    const QString said = verdict.simplified();
    // A verdict that is empty once simplified puts the table description back.
    setDescription(cmdNext, said.isEmpty()
                                ? defaultDescription("cmdNext")
                                : said + QStringLiteral(" Premi Invio per un nuovo calcolo."));
}

} // namespace accessibile
