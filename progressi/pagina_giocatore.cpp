// The page "Per ogni giocatore" of the progress window: a child's four charts with their
// tables, the working they wrote before a wrong answer, the export of their games and the
// deletion of their history.
#include "engine/engine.h"
#include "percorso/tappe.h"
#include "progressi/grafici_giocatore.h"
#include "progressi/progressi.h"
#include "progressi/vista.h"
#include "storico/nomefile.h"

#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <fstream>
#include <vector>

using namespace vista;

// Builds the player chooser with the export and delete buttons on the same row. Then it builds a
// tab widget: the four chart pages come from the array below, and the last two tabs, the written
// working and the path's stars, are tables only. The views and tables stored in members here are
// the ones every later mostra call writes to. The connections at the end redraw the page when a
// player is chosen and run esporta and cancella from the buttons.
void Progressi::costruisciGiocatore(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    const Scelta scelta =
        makeChoice(page, QStringLiteral("Gi&ocatore:"), "giocatore", QStringLiteral("Giocatore"),
                   QStringLiteral("Scegli di chi vedere i progressi"), true);
    giocatore_ = scelta.box;
    auto* row = scelta.riga;
    esporta_ = makeButton(
        page, QStringLiteral("&Esporta in CSV..."), "esporta",
        QStringLiteral("Salva le partite del giocatore scelto in un file per il foglio di "
                       "calcolo"));
    cancella_ = makeButton(
        page, QStringLiteral("Ca&ncella la sua storia..."), "cancella",
        QStringLiteral("Cancella per sempre tutte le partite del giocatore scelto, dopo una "
                       "domanda di conferma"));
    row->addWidget(esporta_);
    row->addWidget(cancella_);
    layout->addLayout(row);

    auto* grafici = new QTabWidget(page);
    name(grafici, "grafici", QStringLiteral("Grafici"),
         QStringLiteral("I progressi del giocatore scelto: ogni grafico ha sotto di sé una "
                        "tabella con gli stessi numeri"));
    layout->addWidget(grafici, 1);

    // Each page: a chart above, the same numbers in a table below for a screen reader.
    struct Pagina {
        const char* scheda;
        QChartView* Progressi::*grafico;
        const char* graficoNome;
        const char* graficoVoce;
        const char* graficoDescrizione;
        QTableView* Progressi::*tabella;
        const char* tabellaNome;
        const char* tabellaVoce;
        const char* tabellaDescrizione;
        std::vector<const char*> colonne;
    };
    // The order of this array is the order of the tabs.
    const Pagina pagine[] = {
        {"Partite",
         &Progressi::andamentoGrafico_,
         "andamentoGrafico",
         "Grafico delle partite",
         "Le risposte esatte su cento di ogni partita nel tempo, una linea per durata e "
         "livello; gli stessi numeri sono nella tabella qui sotto",
         &Progressi::andamentoTabella_,
         "andamentoTabella",
         "Tabella delle partite",
         "Una riga per partita: data, risposte esatte e sbagliate, esatte su cento, durata e "
         "livello",
         {"Data", "Esatte", "Sbagliate", "Esatte su 100", "Minuti", "Livello"}},
        {"Tipi di esercizio",
         &Progressi::tipiGrafico_,
         "tipiGrafico",
         "Grafico dei tipi di esercizio",
         "Le risposte esatte, in verde, e sbagliate, in rosso, per parentesi tonde, quadre, "
         "graffe, per e diviso; gli stessi numeri sono nella tabella qui sotto",
         &Progressi::tipiTabella_,
         "tipiTabella",
         "Tabella dei tipi di esercizio",
         "Per ogni tipo di parentesi e di segno: risposte, esatte, sbagliate e percentuale di "
         "esatte",
         {"Esercizi con", "Risposte", "Esatte", "Sbagliate", "Esatte in percentuale"}},
        {"Settimane",
         &Progressi::settimaneGrafico_,
         "settimaneGrafico",
         "Grafico delle settimane",
         "Partite giocate e minuti di gioco di ogni settimana; gli stessi numeri sono nella "
         "tabella qui sotto",
         &Progressi::settimaneTabella_,
         "settimaneTabella",
         "Tabella delle settimane",
         "Una riga per settimana, dal lunedì: partite giocate e minuti di gioco",
         {"Settimana dal", "Partite", "Minuti di gioco"}},
        {"Sbagli più frequenti",
         &Progressi::sbagliGrafico_,
         "sbagliGrafico",
         "Grafico degli sbagli più frequenti",
         "Quante risposte sbagliate di ogni tipo nelle ultime partite, il tipo più frequente in "
         "alto; gli stessi numeri, con un esempio di ciascuno, sono nella tabella qui sotto",
         &Progressi::sbagliTabella_,
         "sbagliTabella",
         "Tabella degli sbagli più frequenti",
         "Una riga per tipo di sbaglio, il più frequente prima: risposte sbagliate nelle ultime "
         "partite, e l'ultimo esempio con l'esercizio e la risposta data",
         {"Tipo di sbaglio", "Risposte sbagliate", "Esempio: esercizio", "Risposta data"}},
    };
    for (const Pagina& p : pagine) {
        QChartView* view = makeChartView(grafici);
        name(view, p.graficoNome, QString::fromUtf8(p.graficoVoce),
             QString::fromUtf8(p.graficoDescrizione));
        QStringList headers;
        for (const char* colonna : p.colonne)
            headers << QString::fromUtf8(colonna);
        QTableView* table = makeTable(grafici, headers);
        name(table, p.tabellaNome, QString::fromUtf8(p.tabellaVoce),
             QString::fromUtf8(p.tabellaDescrizione));
        // Without these stores the members would not point at the widgets just made, and
        // mostraGiocatore would hand the grafici functions the wrong views and tables.
        this->*p.grafico = view;
        this->*p.tabella = table;
        grafici->addTab(chartPage(grafici, view, table), QString::fromUtf8(p.scheda));
    }
    // The working a child wrote before a wrong answer, beside the right one: a table only.
    lavoriTabella_ =
        makeTable(grafici, {QStringLiteral("Esercizio"), QStringLiteral("Risposta data"),
                            QStringLiteral("I suoi passaggi"), QStringLiteral("I passaggi giusti"),
                            QStringLiteral("Tipo di sbaglio")});
    name(lavoriTabella_, "lavoriTabella", QStringLiteral("Tabella dei passaggi scritti"),
         QStringLiteral("Le ultime risposte sbagliate per cui il giocatore ha scritto i passaggi "
                        "sulla lavagna: l'esercizio, la risposta, i suoi passaggi, quelli "
                        "giusti e il tipo di sbaglio"));
    grafici->addTab(lavoriTabella_, QStringLiteral("Passaggi scritti"));
    // The child's stars of the path, a row a step.
    stelleTabella_ =
        makeTable(grafici, {QStringLiteral("Tappa"), QStringLiteral("Che cosa insegna"),
                            QStringLiteral("Stella"), QStringLiteral("Guadagnata il")});
    name(stelleTabella_, "stelleTabella", QStringLiteral("Tabella delle stelle del percorso"),
         QStringLiteral("Le sette tappe del percorso: che cosa insegna ognuna, se il giocatore "
                        "ne ha la stella o è da ripassare, e quando l'ha guadagnata"));
    grafici->addTab(stelleTabella_, QStringLiteral("Il percorso"));
    nameTabScrollers(grafici);

    connect(giocatore_, &QComboBox::currentIndexChanged, this, &Progressi::mostraGiocatore);
    connect(esporta_, &QPushButton::clicked, this, &Progressi::esporta);
    connect(cancella_, &QPushButton::clicked, this, &Progressi::cancella);
}

void Progressi::mostraGiocatore() {
    // The flag is cleared first, so the tab-change handler does not read this page again until
    // aggiorna marks it stale.
    paginaDaLeggere_ = false;
    const std::string key = chiaveScelta().toStdString();
    // With no player in the box (index -1), no query runs at all. Each result is then an empty
    // value, so every chart and table is redrawn empty instead of keeping the previous player's
    // numbers.
    const bool any = giocatore_->currentIndex() >= 0;
    // Never more than a few hundred points, whatever the games: a day's or some weeks' games
    // make one point, added up by the database.
    const storico::Andamento andamento =
        any ? letto(storico_.andamentoInGruppi(key)) : storico::Andamento{};
    const auto kinds = any ? letto(storico_.quote(key)) : std::vector<storico::QuotaTipo>{};
    const auto weeks = any ? letto(storico_.settimane(key)) : std::vector<storico::Settimana>{};
    const auto mistakes = any ? letto(storico_.sbagli(key)) : std::vector<storico::ContoSbaglio>{};
    grafici::mostraAndamento(andamentoGrafico_, andamentoTabella_, andamento);
    grafici::mostraTipi(tipiGrafico_, tipiTabella_, kinds, andamento.punti.empty());
    grafici::mostraSettimane(settimaneGrafico_, settimaneTabella_, weeks);
    grafici::mostraSbagli(sbagliGrafico_, sbagliTabella_, mistakes);
    mostraLavori(any ? letto(storico_.lavoriScritti(key)) : std::vector<storico::LavoroScritto>{});
    mostraStelle(any ? letto(storico_.percorso(key)) : storico::StatoPercorso{});
}

void Progressi::mostraStelle(const storico::StatoPercorso& stato) {
    std::vector<QStringList> rows;
    // One row per step of kTappe, in its order. Each step's star is found at numero - 1, so step
    // numbers start at 1 and must stay within the size of stelle.
    for (const percorso::Tappa& t : percorso::kTappe) {
        const percorso::StatoStella& s = stato.stelle[static_cast<std::size_t>(t.numero - 1)];
        // guadagnata, when present, counts days from 1 January 1970 and is shown as
        // day/month/year. A star not yet earned leaves the cell empty.
        const QString when =
            s.guadagnata
                ? QDate(1970, 1, 1).addDays(*s.guadagnata).toString(QStringLiteral("dd/MM/yyyy"))
                : QString();
        rows.push_back({QStringLiteral("%1. %2").arg(t.numero).arg(QString::fromUtf8(t.nome)),
                        QString::fromUtf8(t.insegna), QString::fromUtf8(percorso::statoInParole(s)),
                        when});
    }
    righeDi(stelleTabella_)->setRows(std::move(rows), {1, 2});
    stelleTabella_->resizeColumnsToContents();
}

void Progressi::mostraLavori(const std::vector<storico::LavoroScritto>& lavori) {
    // A working as one line of the table: "8x[9+6+10+3] = 8x28 = 224".
    const auto inUnaRiga = [](const std::vector<std::string>& righe) {
        QStringList parts;
        for (const std::string& riga : righe) {
            QString part = QString::fromUtf8(riga).simplified();
            if (part.startsWith(QLatin1Char('=')))
                part = part.mid(1).trimmed();
            parts << part;
        }
        return parts.join(QStringLiteral(" = "));
    };
    std::vector<QStringList> rows;
    for (const storico::LavoroScritto& l : lavori) {
        // The right steps are worked out again from the exercise text each time the table is
        // filled. They therefore follow the engine as it is now, not as it was when the game was
        // played.
        const std::vector<std::string> giusti = engine::passaggi(l.esercizio);
        rows.push_back({QString::fromUtf8(l.esercizio), QString::fromUtf8(l.data),
                        inUnaRiga(l.passaggi),
                        inUnaRiga({giusti.begin() + (giusti.empty() ? 0 : 1), giusti.end()}),
                        kindName(l.sbaglio)});
    }
    // Every column but the answer is words and signs, read from the left.
    righeDi(lavoriTabella_)->setRows(std::move(rows), {2, 3, 4});
    lavoriTabella_->resizeColumnsToContents();
}

bool Progressi::esporta() {
    // With no player there is nothing to export, so this returns false. It also returns false when
    // the dialog is cancelled or the write fails; only a written file returns true.
    if (giocatore_->currentIndex() < 0)
        return false;
    const std::string key = chiaveScelta().toStdString();
    // This is the plain name kept under UserRole + 1, without the games count shown in the box.
    // The key under UserRole is what selects the games.
    const QString nome = giocatore_->currentData(Qt::UserRole + 1).toString();
    // A name is whatever a child typed: the file name made of it is cleaned in storico/.
    const QString fileName = QString::fromUtf8(
        storico::nomeFileSicuro(QStringLiteral("partite di %1").arg(nome).toStdString(), ".csv"));
    // The dialog opens on the export folder with the suggested name. An empty path means it was
    // cancelled, and nothing is reported.
    QString path = sceltaFile_(this, QDir(scelte::cartellaEsportazioni()).filePath(fileName));
    if (path.isEmpty())
        return false;
    path = scelte::conEstensioneCsv(path);
    // scriviFile reports a failure as a non-empty reason, which is shown on the message line
    // together with the final path.
    if (const QString why = scelte::scriviFile(path, storico_.csv(key)); !why.isEmpty()) {
        di(QStringLiteral("Il file %1 non si può scrivere: %2").arg(path, why));
        return false;
    }
    di(QStringLiteral("Le partite di %1 sono state salvate in %2.").arg(nome, path));
    return true;
}

bool Progressi::cancella() {
    // A second deletion is refused while the previous one's thread has not been joined yet;
    // cancellazioneFinita is where it gets joined.
    if (giocatore_->currentIndex() < 0 || cancellazione_.joinable())
        return false;
    const QString nome = giocatore_->currentData(Qt::UserRole + 1).toString();
    if (!conferma_(this, nome))
        return false;
    di(QStringLiteral("Cancello le partite di %1...").arg(nome));
    // The three controls stay disabled while the thread works on the history, so the player cannot
    // be switched, exported or deleted twice.
    giocatore_->setEnabled(false);
    esporta_->setEnabled(false);
    cancella_->setEnabled(false);
    // The thread gets copies of the name, folder and key and opens its own Letture, so it touches
    // neither the widgets nor storico_. It uses this only to post the result back.
    cancellazione_ = std::thread([this, nome, cartella = cartella_,
                                  chiave = chiaveScelta().toStdString()] {
        storico::Esito esito;
        try {
            storico::Letture s = storico::Letture::apri(cartella);
            esito = s.cancella(chiave);
        } catch (const std::exception&) {
            esito = {false, "Impossibile cancellare la storia: memoria esaurita"};
        }
        // Back on the window's thread; the window waits for this thread before it goes.
        QMetaObject::invokeMethod(
            this, [this, nome, esito] { cancellazioneFinita(nome, esito); }, Qt::QueuedConnection);
    });
    return true;
}

void Progressi::cancellazioneFinita(const QString& nome, const storico::Esito& e) {
    // The join must come before aggiorna, because aggiorna re-enables the player's controls only
    // once cancellazione_ is no longer joinable.
    cancellazione_.join();
    aggiorna();
    // On failure the error is shown and cancellata(false) is emitted. The lists have already been
    // re-read, so they show what the history still holds.
    if (!e.ok) {
        di(QString::fromUtf8(e.errore));
        emit cancellata(false);
        return;
    }
    QString text = QStringLiteral("Le partite di %1 sono state cancellate.").arg(nome);
    // A warning that comes with a successful deletion is added to the same message.
    if (!e.avviso.empty())
        text += QLatin1Char(' ') + QString::fromUtf8(e.avviso);
    di(text);
    emit cancellata(true);
}
