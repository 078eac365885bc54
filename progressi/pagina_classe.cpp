// The page "La classe" of the progress window: the class board read from the class server on
// a thread of its own, and the teacher's dialog.
#include "percorso/stelle.h"
#include "progressi/insegnante.h"
#include "progressi/progressi.h"
#include "progressi/vista.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace vista;

// Builds the page: the status line, the board chooser with its refresh and teacher buttons, the
// table of the chosen board, and the stars table.
void Progressi::costruisciClasse(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    classeStato_ = makeMessageLine(
        page, "classeStato", QStringLiteral("La classe sul server"),
        QStringLiteral("Di quale classe è il tabellone, e se il server della classe risponde"));
    layout->addWidget(classeStato_);

    const Scelta scelta = makeChoice(
        page, QStringLiteral("Ta&bellone:"), "tabelloneClasse",
        QStringLiteral("Tabellone della classe"),
        QStringLiteral("Scegli la durata e il livello delle partite della classe da confrontare"));
    tabelloneClasse_ = scelta.box;
    auto* row = scelta.riga;
    aggiornaClasse_ =
        makeButton(page, QStringLiteral("&Aggiorna"), "aggiornaClasse",
                   QStringLiteral("Legge di nuovo il tabellone della classe dal server"));
    auto* insegnante =
        makeButton(page, QStringLiteral("Per l'&insegnante..."), "insegnante",
                   QStringLiteral("Con l'utente dell'insegnante: esporta le partite della classe, "
                                  "cancella dal server quelle di un bambino"));
    row->addWidget(aggiornaClasse_);
    row->addWidget(insegnante);
    layout->addLayout(row);
    connect(insegnante, &QPushButton::clicked, this, [this] {
        // The dialog is modal and lives on the stack. When exec returns, its destructor has
        // stopped its talk, and the board is then read again. aggiornaClasse does nothing if no
        // class is set up or a read is running.
        Insegnante dialog(classe_, this);
        dialog.exec();
        // What the teacher deleted leaves the board.
        aggiornaClasse();
    });

    classificaClasse_ = makeTable(page, {QStringLiteral("Posto"), QStringLiteral("Nome"),
                                         QStringLiteral("Esatte"), QStringLiteral("Sbagliate"),
                                         QStringLiteral("Computer"), QStringLiteral("Data")});
    name(classificaClasse_, "classificaClasse", QStringLiteral("Il tabellone della classe"),
         QStringLiteral("Le dieci partite migliori della classe su tutti i computer, per il "
                        "tabellone scelto: posto, nome, risposte esatte e sbagliate, computer e "
                        "data"));
    layout->addWidget(classificaClasse_, 1);

    // The stars of the path of each child of the class, as their latest session left them.
    stelleClasse_ = makeTable(
        page, {QStringLiteral("Nome"), QStringLiteral("Tappe"), QStringLiteral("Stelle")});
    name(stelleClasse_, "stelleClasse", QStringLiteral("Le stelle del percorso della classe"),
         QStringLiteral("Per ogni bambino che ha giocato il percorso: le sette tappe, una stella "
                        "piena per tappa guadagnata, e quante stelle ha e quante sono da "
                        "ripassare"));
    // Stays hidden until mostraClasse receives at least one child's stars.
    stelleClasse_->hide();
    layout->addWidget(stelleClasse_);

    connect(tabelloneClasse_, &QComboBox::currentIndexChanged, this,
            &Progressi::mostraTabelloneClasse);
    connect(aggiornaClasse_, &QPushButton::clicked, this, &Progressi::aggiornaClasse);
}

void Progressi::aggiornaClasse() {
    if (!classe_.attiva() || leggendo_)
        return;
    // leggendo_ and the disabled button keep reads to one at a time; only mostraClasse clears
    // them.
    leggendo_ = true;
    aggiornaClasse_->setEnabled(false);
    classeStato_->setText(QStringLiteral("Sto leggendo il tabellone della classe dal server..."));
    // The configuration is copied into the thread; if the page asks the thread to stop, the result
    // is dropped instead of posted.
    lettura_ = std::jthread([this, configurazione = classe_](std::stop_token stop) {
        auto letta = std::make_shared<classe::ClassificaClasse>(
            classe::leggiClassifica(configurazione, stop));
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this, [this, letta] { mostraClasse(*letta); }, Qt::QueuedConnection);
    });
}

void Progressi::mostraClasse(const classe::ClassificaClasse& letta) {
    leggendo_ = false;
    aggiornaClasse_->setEnabled(true);
    const QString nome =
        classe_.classe.empty() ? QStringLiteral("senza nome") : QString::fromUtf8(classe_.classe);
    if (letta.errore) {
        // What was read before stays on the page; the message says it may be old.
        const QString text =
            QStringLiteral("Il tabellone della classe %1 non si può leggere: %2. Le partite di "
                           "questo computer restano qui e partiranno da sole quando il server "
                           "sarà di nuovo raggiungibile; i progressi qui accanto si vedono lo "
                           "stesso.")
                .arg(nome, QString::fromUtf8(letta.errore.messaggio));
        classeStato_->setText(text);
        classeStato_->setAccessibleDescription(text);
        // Only a page that never had a board is emptied; otherwise the last boards that were read
        // stay, under the error message.
        if (letta_.tabelloni.empty()) {
            tabelloneClasse_->clear();
            tabelloneClasse_->setEnabled(false);
            righeDi(classificaClasse_)->setRows({});
            // The message alone, not an empty table under it.
            classificaClasse_->hide();
        }
        // Emitted both on an error and on a board read, so a listener learns about each finished
        // read.
        emit classeLetta();
        return;
    }
    letta_ = letta;
    const QString text =
        letta_.tabelloni.empty()
            ? QStringLiteral("Classe %1: nessuna partita della classe è ancora arrivata sul "
                             "server.")
                  .arg(nome)
            : QStringLiteral("Classe %1: le dieci partite migliori di ogni tabellone, su tutti "
                             "i computer della classe.")
                  .arg(nome);
    classeStato_->setText(text);
    classeStato_->setAccessibleDescription(text);
    // The choice is read before the clear. The blocker keeps mostraTabelloneClasse from running on
    // each clear and add with a half-filled list; it runs once at the end instead.
    const Tabellone scelto = chosenBoard(tabelloneClasse_);
    {
        const QSignalBlocker block(tabelloneClasse_);
        tabelloneClasse_->clear();
        // The board shown stays shown; at first the standard game's, else the first.
        int at = 0;
        for (const auto& t : letta_.tabelloni) {
            // The boxes are added in the order of letta_.tabelloni, so a combo index is also an
            // index there. For example, if the board already chosen is the third one read, at
            // becomes 2; if it is missing, at stays 0.
            if (t.durataMinuti == scelto.durata && t.livello == scelto.livello)
                at = tabelloneClasse_->count();
            addBoard(tabelloneClasse_, t.durataMinuti, t.livello);
        }
        tabelloneClasse_->setCurrentIndex(tabelloneClasse_->count() > 0 ? at : -1);
    }
    tabelloneClasse_->setEnabled(tabelloneClasse_->count() > 0);
    classificaClasse_->setVisible(!letta_.tabelloni.empty());
    std::vector<QStringList> stars;
    for (const classe::StelleBambino& b : letta_.stelle) {
        // A star a step: filled when earned, a circle when it is to review, empty otherwise.
        QString tappe;
        // Each character of b.stelle is one step, so for instance three characters give three
        // symbols.
        for (const char c : b.stelle)
            tappe += c == percorso::kStellaInBreve   ? QStringLiteral("\u2605")
                     : c == percorso::kSpentaInBreve ? QStringLiteral("\u25CC")
                                                     : QStringLiteral("\u2606");
        stars.push_back({QString::fromUtf8(b.nome), tappe,
                         QString::fromUtf8(percorso::breveInParole(b.stelle))});
    }
    righeDi(stelleClasse_)->setRows(std::move(stars), {1, 2});
    stelleClasse_->resizeColumnsToContents();
    stelleClasse_->setVisible(!letta_.stelle.empty());
    mostraTabelloneClasse();
    emit classeLetta();
}

void Progressi::mostraTabelloneClasse() {
    const int at = tabelloneClasse_->currentIndex();
    std::vector<QStringList> rows;
    // An index of -1, when there are no boards, leaves rows empty, so the table is emptied.
    if (at >= 0 && at < static_cast<int>(letta_.tabelloni.size()))
        for (const auto& p : letta_.tabelloni[static_cast<std::size_t>(at)].posti)
            rows.push_back(
                {QString::number(p.posto) + QStringLiteral("°"), QString::fromUtf8(p.nome),
                 QString::number(p.esatte), QString::number(p.errate), QString::fromUtf8(p.pc),
                 QDateTime::fromSecsSinceEpoch(p.fine).toString(QStringLiteral("dd/MM/yyyy"))});
    righeDi(classificaClasse_)->setRows(std::move(rows));
    classificaClasse_->resizeColumnsToContents();
}
