/*
 * Builds the dialog where the child picks a stage of the path, each row showing its star, name,
 * teaching and state, with the suggested stage selected at the start. The title and the selected
 * row both come from percorso::suggerita; when it gives no stage, the title praises the full set
 * of stars and the list starts on its first row. Each item carries its stage number, which
 * tappaScelta reads back. Gioca, Enter and a row's activation all lead to one path: the dialog is
 * accepted, then gioca is emitted with the chosen stage.
 */
#include "gioco/percorso.h"

#include "percorso/tappe.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets the object name, by which the widget can be found, together with what a screen reader says
// of it.
void nomina(QWidget* w, const char* objectName, const QString& name, const QString& description) {
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(name);
    w->setAccessibleDescription(description);
}

} // namespace

Percorso::Percorso(const QString& nome, const storico::StatoPercorso& stato, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Percorso"));
    setWindowTitle(QStringLiteral("Il percorso"));
    setAccessibleName(QStringLiteral("Il percorso"));
    setAccessibleDescription(
        QStringLiteral("Sette tappe, una regola alla volta, senza limite di tempo"));
    auto* layout = new QVBoxLayout(this);

    const std::optional<int> suggerita = percorso::suggerita(stato.stelle);
    auto* titolo = new QLabel(this);
    titolo->setTextFormat(Qt::PlainText); // a name is only text
    titolo->setWordWrap(true);
    // A blank or whitespace-only name leaves the " di …" part out of the title entirely.
    const QString chi = nome.trimmed().isEmpty() ? QString() : QStringLiteral(" di ") + nome;
    titolo->setText(
        suggerita
            ? QStringLiteral("Il percorso%1. Ti consiglio la tappa %2.").arg(chi).arg(*suggerita)
            : QStringLiteral("Il percorso%1. Hai tutte le stelle: bravissimo!").arg(chi));
    nomina(titolo, "titoloPercorso", titolo->text(), QStringLiteral("Di chi è il percorso"));
    // Large enough for a child to read from a chair.
    QFont grande = titolo->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.5);
    grande.setBold(true);
    titolo->setFont(grande);
    layout->addWidget(titolo);

    tappe_ = new QListWidget(this);
    nomina(tappe_, "tappe", QStringLiteral("Le tappe"),
           QStringLiteral("Scegli una tappa con le frecce e premi Invio per giocarla"));
    QFont righe = tappe_->font();
    righe.setPointSizeF(righe.pointSizeF() * 1.3);
    tappe_->setFont(righe);
    tappe_->setWordWrap(true);
    tappe_->setSpacing(4);
    tappe_->setAlternatingRowColors(true);
    for (const percorso::Tappa& t : percorso::kTappe) {
        // Stage numbers start at 1, so stage 1 reads stelle[0].
        const percorso::StatoStella& s = stato.stelle[static_cast<std::size_t>(t.numero - 1)];
        const bool stella = percorso::accesa(s);
        const QString riga =
            QStringLiteral("%1 Tappa %2: %3 \u2014 %4 (%5)%6")
                .arg(stella ? QStringLiteral("\u2605") : QStringLiteral("\u2606"))
                .arg(t.numero)
                .arg(QString::fromUtf8(t.nome), QString::fromUtf8(t.insegna),
                     QString::fromUtf8(percorso::statoInParole(s)),
                     suggerita == t.numero ? QStringLiteral(", consigliata") : QString());
        auto* item = new QListWidgetItem(riga, tappe_);
        // The stage number rides on the item so that tappaScelta does not depend on the row's
        // text.
        item->setData(Qt::UserRole, t.numero);
        // Said without the star's sign, which a screen reader reads as a symbol.
        item->setData(Qt::AccessibleTextRole, riga.mid(2));
    }
    // A suggestion of 3 selects row 2; no suggestion selects row 0.
    tappe_->setCurrentRow(suggerita ? *suggerita - 1 : 0);
    layout->addWidget(tappe_, 1);

    auto* bottoni = new QDialogButtonBox(this);
    gioca_ = bottoni->addButton(QStringLiteral("&Gioca"), QDialogButtonBox::AcceptRole);
    nomina(gioca_, "gioca", QStringLiteral("Gioca"),
           QStringLiteral("Gioca la tappa scelta, senza limite di tempo"));
    gioca_->setDefault(true);
    QPushButton* chiudi = bottoni->addButton(QDialogButtonBox::Close);
    chiudi->setText(QStringLiteral("&Chiudi"));
    nomina(chiudi, "chiudiPercorso", QStringLiteral("Chiudi"),
           QStringLiteral("Chiude il percorso"));
    layout->addWidget(bottoni);
    // tappaScelta is read after accept(), which only ends the dialog, so the list and its current
    // item are still there.
    connect(bottoni, &QDialogButtonBox::accepted, this, [this] {
        accept();
        emit gioca(tappaScelta());
    });
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter or a double-click on a row presses Gioca, reaching the accepted handler above.
    connect(tappe_, &QListWidget::itemActivated, gioca_, &QPushButton::click);
    tappe_->setFocus();
    resize(820, 400);
}

int Percorso::tappaScelta() const {
    const QListWidgetItem* item = tappe_->currentItem();
    // Falls back to stage 1 when no row is current.
    return item != nullptr ? item->data(Qt::UserRole).toInt() : 1;
}
