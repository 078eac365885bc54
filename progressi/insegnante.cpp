/*
 * Runs the teacher's dialog: a login on the class server, then the class's children in a list, the
 * deletion of one child's games and the export of the whole class to a CSV file. Each of entra,
 * cancella and esporta reads its inputs on the interface thread, then hands parla two steps. The
 * first runs over a new connection on the thread kept in lavoro_. The second runs back on the
 * interface thread through a queued call. occupato_ lets only one talk run at a time, while
 * dentro_ records a successful login. Both decide which controls are enabled. The user and
 * password typed at the last entra are reused by every later talk.
 */
#include "progressi/insegnante.h"

#include "progressi/vista.h"
#include "storico/nomefile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using vista::makeButton;
using vista::makeChoice;
using vista::makeMessageLine;
using vista::name;
using vista::Scelta;

Insegnante::Insegnante(const classe::Configurazione& configurazione, QWidget* parent)
    : QDialog(parent), configurazione_(configurazione) {
    setObjectName(QStringLiteral("Insegnante"));
    setWindowTitle(QStringLiteral("Per l'insegnante"));
    setAccessibleName(QStringLiteral("Per l'insegnante"));
    setAccessibleDescription(
        QStringLiteral("Le partite della classe sul server, con l'utente dell'insegnante"));
    // The real boxes are set here; setConferma and setSceltaFile may replace them afterwards.
    // cancella passes the child's name as the second argument of conferma_.
    conferma_ = scelte::confermaConBox(
        QStringLiteral("Cancellare dal server?"),
        QStringLiteral("Vuoi cancellare dal server tutte le partite di %1?"),
        QStringLiteral("Non si potranno più recuperare dal server; sui computer restano."));
    sceltaFile_ = scelte::sceltaCsv(QStringLiteral("Esporta la classe"));

    auto* layout = new QVBoxLayout(this);
    auto* spiegazione = new QLabel(this);
    spiegazione->setTextFormat(Qt::PlainText);
    spiegazione->setWordWrap(true);
    spiegazione->setText(
        QStringLiteral("Entra con l'utente dell'insegnante sul server della classe %1: potrai "
                       "esportare le partite della classe e cancellare dal server quelle di un "
                       "bambino. La password non viene conservata.")
            .arg(configurazione_.classe.empty() ? QStringLiteral("(senza nome)")
                                                : QString::fromUtf8(configurazione_.classe)));
    name(spiegazione, "spiegazioneInsegnante", QStringLiteral("Spiegazione"),
         QStringLiteral("A che cosa serve l'accesso dell'insegnante"));
    layout->addWidget(spiegazione);

    auto* form = new QFormLayout();
    campoUtente_ = new QLineEdit(this);
    name(campoUtente_, "utenteInsegnante", QStringLiteral("Utente"),
         QStringLiteral("Il nome dell'utente dell'insegnante sul server"));
    campoPassword_ = new QLineEdit(this);
    campoPassword_->setEchoMode(QLineEdit::Password);
    name(campoPassword_, "passwordInsegnante", QStringLiteral("Password"),
         QStringLiteral("La password dell'utente dell'insegnante"));
    form->addRow(QStringLiteral("&Utente:"), campoUtente_);
    form->addRow(QStringLiteral("&Password:"), campoPassword_);
    layout->addLayout(form);
    entra_ = makeButton(this, QStringLiteral("&Entra"), "entra",
                        QStringLiteral("Si collega al server con l'utente e la password scritti"));
    layout->addWidget(entra_);

    const Scelta scelta =
        makeChoice(this, QStringLiteral("&Bambino:"), "bambiniClasse", QStringLiteral("Bambino"),
                   QStringLiteral("I bambini della classe con le loro partite sul server"), true);
    bambini_ = scelta.box;
    layout->addLayout(scelta.riga);
    auto* buttons = new QHBoxLayout();
    cancella_ = makeButton(
        this, QStringLiteral("&Cancella le sue partite dal server..."), "cancellaDalServer",
        QStringLiteral("Cancella dal server tutte le partite del bambino scelto, dopo una "
                       "domanda di conferma"));
    esporta_ =
        makeButton(this, QStringLiteral("E&sporta la classe in CSV..."), "esportaClasse",
                   QStringLiteral("Salva le partite di tutta la classe in un file per il foglio di "
                                  "calcolo"));
    buttons->addWidget(cancella_);
    buttons->addWidget(esporta_);
    layout->addLayout(buttons);

    stato_ = makeMessageLine(this, "statoInsegnante", QStringLiteral("Messaggi"),
                             QStringLiteral("Che cosa è successo all'ultima azione"));
    layout->addWidget(stato_);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    name(close, "chiudiInsegnante", QStringLiteral("Chiudi"),
         QStringLiteral("Chiude la finestra dell'insegnante"));
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("C&hiudi"));
    layout->addWidget(close);

    connect(entra_, &QPushButton::clicked, this, &Insegnante::entra);
    connect(campoPassword_, &QLineEdit::returnPressed, this, &Insegnante::entra);
    connect(cancella_, &QPushButton::clicked, this, &Insegnante::cancella);
    connect(esporta_, &QPushButton::clicked, this, &Insegnante::esporta);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With dentro_ still false, only Entra is enabled; the list, the deletion and the export wait
    // for a login that succeeds.
    occupato(false);
}

// Assigning an empty jthread requests stop on a talk still running and joins its thread before the
// members and widgets go away. The worker checks the stop token before it posts anything back.
Insegnante::~Insegnante() {
    lavoro_ = std::jthread();
}

// The same text also becomes the accessible description, so a screen reader reads the new message.
void Insegnante::di(const QString& text) {
    stato_->setText(text);
    stato_->setAccessibleDescription(text);
}

// The list and the deletion need a login and at least one child; the export needs only the login.
void Insegnante::occupato(bool si) {
    occupato_ = si;
    entra_->setEnabled(!si);
    bambini_->setEnabled(!si && dentro_ && bambini_->count() > 0);
    cancella_->setEnabled(!si && dentro_ && bambini_->count() > 0);
    esporta_->setEnabled(!si && dentro_);
}

void Insegnante::parla(std::function<std::optional<Risposta>(classe::Connessione&)> lavoro,
                       std::function<void(const Colloquio&)> poi) {
    // A request made while a talk runs is dropped, not queued.
    if (occupato_)
        return;
    occupato(true);
    // The service, user and password are copied into the thread, which reads no field of the
    // dialog; it uses this only to post its result back. Move-assigning lavoro_ joins the previous
    // thread, which has already posted, because occupato_ was false.
    lavoro_ = std::jthread([this, lavoro = std::move(lavoro), poi = std::move(poi),
                            servizio = configurazione_.servizio, utente = utente_,
                            password = password_](std::stop_token stop) {
        // The result is shared, so the posted lambda and its copies all see the one filled here.
        auto esito = std::make_shared<Colloquio>();
        classe::Connessione server =
            classe::Connessione::apriCome(servizio, utente, password, {}, stop);
        // If the connection does not open, lavoro never runs and the error comes from the
        // connection. The same happens when lavoro returns nothing.
        if (server.aperta())
            esito->risposta = lavoro(server);
        if (!esito->risposta)
            esito->errore = server.errore();
        // Stopped means the dialog is being destroyed: nothing is posted to it.
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, esito, poi] {
                // occupato(false) comes before poi so that poi can call occupato again with its
                // new dentro_. fatto comes last, so whoever listens sees the page already updated.
                occupato(false);
                poi(*esito);
                emit fatto();
            },
            Qt::QueuedConnection);
    });
}

void Insegnante::entra() {
    // The credentials are kept for the talks of cancella and esporta; a new entra replaces them.
    utente_ = campoUtente_->text().toStdString();
    password_ = campoPassword_->text().toStdString();
    di(QStringLiteral("Mi collego al server..."));
    const std::string nomeClasse = configurazione_.classe;
    parla(
        [nomeClasse](classe::Connessione& server) -> std::optional<Risposta> {
            auto bambini = classe::bambiniDellaClasse(server, nomeClasse);
            if (!bambini)
                return std::nullopt;
            return Risposta(std::move(*bambini));
        },
        [this](const Colloquio& e) {
            if (!e.risposta) {
                // A failed login also ends an earlier successful one: the old list stays but is
                // disabled with the deletion and the export.
                dentro_ = false;
                occupato(false);
                di(QStringLiteral("Non è stato possibile entrare: %1.")
                       .arg(QString::fromUtf8(e.errore.messaggio)));
                return;
            }
            dentro_ = true;
            // The worker of entra only builds the children alternative, so this get matches it.
            mostraBambini(std::get<std::vector<classe::Bambino>>(*e.risposta));
        });
}

// The selection is kept by key across the refill. Each item holds the key as its data and the bare
// name at UserRole + 1. For example, name Anna with 3 games shows as "Anna (3 partite)". If the
// chosen child is gone, as after a deletion, the first item is chosen. An empty list gets index
// -1.
void Insegnante::mostraBambini(const std::vector<classe::Bambino>& bambini) {
    const QString shown = bambini_->currentData().toString();
    bambini_->clear();
    for (const auto& b : bambini) {
        const QString games = b.partite == 1 ? QStringLiteral("1 partita")
                                             : QStringLiteral("%1 partite").arg(b.partite);
        bambini_->addItem(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(b.nome), games),
                          QString::fromUtf8(b.chiave));
        bambini_->setItemData(bambini_->count() - 1, QString::fromUtf8(b.nome), Qt::UserRole + 1);
    }
    const int at = bambini_->findData(shown);
    bambini_->setCurrentIndex(at >= 0 ? at : (bambini_->count() > 0 ? 0 : -1));
    // dentro_ and the count may have changed, so the controls are enabled again by the new values.
    occupato(false);
    di(bambini.empty() ? QStringLiteral("Sul server non c'è ancora nessuna partita della classe.")
                       : QStringLiteral("Sul server ci sono le partite di %1 bambini della classe.")
                             .arg(bambini.size()));
}

void Insegnante::cancella() {
    if (!dentro_ || bambini_->currentIndex() < 0)
        return;
    const QString nome = bambini_->currentData(Qt::UserRole + 1).toString();
    if (!conferma_(this, nome))
        return;
    const std::string chiave = bambini_->currentData().toString().toStdString();
    const std::string nomeClasse = configurazione_.classe;
    di(QStringLiteral("Cancello le partite di %1 dal server...").arg(nome));
    parla(
        [nomeClasse, chiave](classe::Connessione& server) -> std::optional<Risposta> {
            // After the deletion the children are read again over the same connection, so the list
            // shows the new counts at once.
            const auto gone = classe::cancellaBambino(server, nomeClasse, chiave);
            if (!gone)
                return std::nullopt;
            auto bambini = classe::bambiniDellaClasse(server, nomeClasse);
            if (!bambini)
                return std::nullopt;
            return Risposta(std::move(*bambini));
        },
        [this, nome](const Colloquio& e) {
            if (!e.risposta) {
                di(QStringLiteral("Le partite di %1 non si sono potute cancellare: %2.")
                       .arg(nome, QString::fromUtf8(e.errore.messaggio)));
                return;
            }
            mostraBambini(std::get<std::vector<classe::Bambino>>(*e.risposta));
            // This message replaces the one that mostraBambini has just written about the number
            // of children.
            di(QStringLiteral("Le partite di %1 sono state cancellate dal server.").arg(nome));
        });
}

void Insegnante::esporta() {
    if (!dentro_)
        return;
    const QString nomeClasse = QString::fromUtf8(configurazione_.classe);
    // The class's name is typed by whoever set the school up: its file name follows the same
    // rule as a child's name does in the player's export.
    const QString suggested = QString::fromUtf8(storico::nomeFileSicuro(
        QStringLiteral("partite della classe %1")
            .arg(nomeClasse.isEmpty() ? QStringLiteral("senza nome") : nomeClasse)
            .toStdString(),
        ".csv"));
    const QString scelto =
        sceltaFile_(this, QDir(scelte::cartellaEsportazioni()).filePath(suggested));
    // An empty choice means the teacher cancelled the file box: the server is not asked anything.
    if (scelto.isEmpty())
        return;
    const QString file = scelte::conEstensioneCsv(scelto);
    di(QStringLiteral("Leggo le partite della classe dal server..."));
    const std::string classeScelta = configurazione_.classe;
    parla(
        [classeScelta](classe::Connessione& server) -> std::optional<Risposta> {
            auto csv = classe::csvDellaClasse(server, classeScelta);
            if (!csv)
                return std::nullopt;
            return Risposta(std::move(*csv));
        },
        [this, file](const Colloquio& e) {
            if (!e.risposta) {
                di(QStringLiteral("Le partite della classe non si sono potute leggere: %1.")
                       .arg(QString::fromUtf8(e.errore.messaggio)));
                return;
            }
            // The CSV text is written on the interface thread once it has arrived. An empty result
            // from scriviFile means the file was written; otherwise it holds the reason for the
            // failure.
            if (const QString why = scelte::scriviFile(file, std::get<std::string>(*e.risposta));
                !why.isEmpty()) {
                di(QStringLiteral("Impossibile scrivere il file %1: %2")
                       .arg(QDir::toNativeSeparators(file), why));
                return;
            }
            di(QStringLiteral("Le partite della classe sono state salvate in %1.")
                   .arg(QDir::toNativeSeparators(file)));
        });
}
