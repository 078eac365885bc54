// The page "La classifica" of the progress window: the best games of each board played, and
// each child's most frequent kind of mistake.
#include "game/impostazioni.h"
#include "progressi/progressi.h"
#include "progressi/vista.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <vector>

using namespace vista;

// Builds the board chooser, the top-ten table with a notice under it for an empty board, and the
// table of each player's most frequent mistake. Of the spare height, the top table gets stretch 2
// and the mistake table 1. Only the chooser is connected here: a new board redraws the top ten,
// while the mistake table, which does not depend on the board, is filled by mostraSbagliClasse.
void Progressi::costruisciClassifica(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    const Scelta scelta =
        makeChoice(page, QStringLiteral("&Tabellone:"), "tabellone", QStringLiteral("Tabellone"),
                   QStringLiteral("Scegli la durata e il livello delle partite da confrontare"));
    tabellone_ = scelta.box;
    layout->addLayout(scelta.riga);

    classifica_ = makeTable(page, {QStringLiteral("Posto"), QStringLiteral("Nome"),
                                   QStringLiteral("Esatte"), QStringLiteral("Data")});
    name(classifica_, "classifica", QStringLiteral("La classifica"),
         QStringLiteral("Le dieci partite migliori del tabellone scelto: posto, nome, risposte "
                        "esatte e data"));
    layout->addWidget(classifica_, 2);
    classificaVuota_ =
        new QLabel(QStringLiteral("Nessuna partita ancora: gioca e comparirai qui!"), page);
    name(classificaVuota_, "classificaVuota", QStringLiteral("Classifica vuota"),
         QStringLiteral("Su questo tabellone non è stata giocata nessuna partita"));
    layout->addWidget(classificaVuota_);

    auto* sbagliTitolo = new QLabel(
        QStringLiteral("Lo sbaglio più frequente di ognuno, %1:").arg(latestGames()), page);
    name(sbagliTitolo, "sbagliClasseTitolo", QStringLiteral("Sbagli della classe"),
         QStringLiteral("Sotto, per ogni giocatore, il tipo di sbaglio che fa più spesso"));
    layout->addWidget(sbagliTitolo);
    sbagliClasse_ =
        makeTable(page, {QStringLiteral("Nome"), QStringLiteral("Sbaglio più frequente"),
                         QStringLiteral("Volte"), QStringLiteral("Risposte sbagliate in tutto")});
    name(sbagliClasse_, "sbagliClasse", QStringLiteral("Lo sbaglio più frequente di ognuno"),
         QStringLiteral("Per ogni giocatore: il tipo di sbaglio più frequente %1, quante volte "
                        "lo ha fatto e quante risposte sbagliate ha dato in tutto")
             .arg(latestGames()));
    // The title is tied to the table it introduces.
    sbagliTitolo->setBuddy(sbagliClasse_);
    layout->addWidget(sbagliClasse_, 1);

    connect(tabellone_, &QComboBox::currentIndexChanged, this, &Progressi::mostraClassifica);
}

void Progressi::riempiTabelloni(int durata, int livello) {
    // With the box's signals blocked, clear(), each addBoard and setCurrentIndex do not each call
    // mostraClassifica; the single call at the end draws the table once.
    const QSignalBlocker block(tabellone_);
    tabellone_->clear();
    // The standard game's board comes first, also before anybody has played it.
    addBoard(tabellone_, game::kDurataStandard, game::kNumeroLivelloStandard);
    // The boards alone, not their games: a few looks into an index, however long the history.
    for (const auto& t : letto(storico_.tabelloni(false))) {
        // The standard board was already added first, so its entry from the history is skipped to
        // avoid a duplicate.
        if (t.durataMinuti == game::kDurataStandard && t.livello == game::kNumeroLivelloStandard)
            continue;
        addBoard(tabellone_, t.durataMinuti, t.livello);
    }
    // The requested board is matched on the duration and level kept in the item data. If nothing
    // matches, for example because that board is no longer in the history, index 0, the standard
    // board, is chosen.
    int at = 0;
    for (int i = 0; i < tabellone_->count(); ++i)
        if (tabellone_->itemData(i, Qt::UserRole).toInt() == durata &&
            tabellone_->itemData(i, Qt::UserRole + 1).toInt() == livello)
            at = i;
    tabellone_->setCurrentIndex(at);
    mostraClassifica();
}

void Progressi::mostraClassifica() {
    const Tabellone scelto = chosenBoard(tabellone_);
    const auto posti = letto(storico_.classifica(scelto.durata, scelto.livello, 10));
    std::vector<QStringList> rows;
    for (const storico::Piazzamento& p : posti)
        rows.push_back({QString::number(rows.size() + 1) + QStringLiteral("°"),
                        QString::fromUtf8(p.nome), QString::number(p.esatte),
                        shortDate(p.fine.locale)});
    righeDi(classifica_)->setRows(std::move(rows));
    classifica_->resizeColumnsToContents();
    // The notice shows only when the chosen board has no placements, so the table is never left
    // blank without a reason.
    classificaVuota_->setVisible(posti.empty());
}

void Progressi::mostraSbagliClasse() {
    std::vector<QStringList> rows;
    // One row per entry the history returns: the name, the kind of mistake in words, how many
    // times it was made (risposte) and the player's total wrong answers (sbagliate).
    for (const storico::SbaglioFrequente& f : letto(storico_.sbagliDellaClasse()))
        rows.push_back({QString::fromUtf8(f.nome), kindName(f.sbaglio), QString::number(f.risposte),
                        QString::number(f.sbagliate)});
    // The kind of mistake is words: read from the left.
    righeDi(sbagliClasse_)->setRows(std::move(rows), {1});
    sbagliClasse_->resizeColumnsToContents();
}
