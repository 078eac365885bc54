#include "scuola/impostazioni.h"

#include "cartella/cartella.h"
#include "cartella/sistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <string_view>

namespace scuola {

namespace {

// A setting's key as the store names it.
QString chiaveDi(const game::Voce& voce) {
    return QString::fromUtf8(voce.chiave);
}

// A value as the text game::daTesti reads. A value read from the file is a text; one set
// in this run is still the int or bool it was given as. Anything else (a list, a value
// written in Qt's own @Variant form) is foreign and reads as its default.
std::optional<std::string> testo(const QSettings& store, const QString& key) {
    if (!store.contains(key))
        return std::nullopt;
    const QVariant value = store.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::Bool:
        return value.toString().toStdString();
    default:
        return std::string();
    }
}

QString testoDi(const std::optional<std::string>& text) {
    return QString::fromUtf8(text.value_or(std::string()));
}

struct Livello {
    generator::Livello livello;
    const char* spiegazione; // UTF-8
};

// Below the list, which names each level by what it holds: the brackets drawn, and what
// else the level means. The brackets are joined by no-break spaces, so that a pair never
// breaks across lines.
const Livello kLivelli[] = {
    {generator::Livello::Primo,
     "Solo parentesi tonde (\u00a0), e numeri piccoli: ogni prodotto ha un fattore fino a 3, "
     "ogni quoziente \u00e8 al massimo 3, ogni valore sta tra 3 e 79."},
    {generator::Livello::Secondo,
     "Parentesi tonde (\u00a0) e quadre [\u00a0], mai graffe {\u00a0}."},
    {generator::Livello::Terzo,
     "Parentesi tonde (\u00a0), quadre [\u00a0] e graffe {\u00a0}: tutti gli esercizi del "
     "gioco."},
};

// What stands beside a value the school fixed.
const QString kSceltoDallaScuola = QStringLiteral("scelto dalla scuola");

// The texts of the settings in `store`, under its current group.
game::TestiImpostazioni testi(const QSettings& store) {
    game::TestiImpostazioni out;
    for (const game::Voce& voce : game::kVoci)
        out.*voce.testo = testo(store, chiaveDi(voce));
    return out;
}

// "scelto dalla scuola", beside a control whose value the school fixed.
QLabel* sceltoDallaScuola(QWidget* parent, const char* name, const QString& what) {
    auto* label = new QLabel(kSceltoDallaScuola, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setEnabled(false);
    label->setAccessibleName(QStringLiteral("Scelto dalla scuola"));
    label->setAccessibleDescription(
        QStringLiteral("La scuola ha fissato %1 per tutti: qui non si pu\u00f2 cambiare.")
            .arg(what));
    return label;
}

// A control and, when the school fixed its value, the control greyed with `note` beside it.
QHBoxLayout* conNota(QWidget* control, QLabel* note, bool fixed) {
    auto* row = new QHBoxLayout;
    row->addWidget(control, 1);
    row->addWidget(note);
    control->setEnabled(!fixed);
    note->setVisible(fixed);
    if (fixed)
        control->setAccessibleDescription(control->accessibleDescription() + QLatin1Char(' ') +
                                          note->accessibleDescription());
    return row;
}

} // namespace

QString fileImpostazioni() {
    // Where Qt keeps the user's settings of organisation and application "quorvani" (on Linux
    // the native format is an INI file named .conf), worked out without opening it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvani/quorvani.conf");
}

QSettings archivio() {
    // A FIFO, a device or a folder in the file's place would hang the game at its start or
    // read forever: it is moved aside, and the settings start again from their defaults.
    const std::string path = fileImpostazioni().toStdString();
    cartella::togliSeEstraneo(path, ".conf");
    if (!cartella::estraneo(path))
        // Given here rather than taken from the application's names, so that the file is the
        // same whatever the program sets them to, and is there before any QApplication.
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("quorvani"),
                         QStringLiteral("quorvani"));
    // It could not be moved (a folder it cannot write): nothing is read, nothing is kept.
    return QSettings(QStringLiteral("/dev/null"), QSettings::IniFormat);
}

QString fileFissate() {
    const std::vector<std::string> files = cartella::fileDiSistema();
    for (const std::string& file : files)
        if (QFileInfo::exists(QString::fromUtf8(file)))
            return QString::fromUtf8(file);
    return QString::fromUtf8(files.front());
}

game::Fissate caricaFissate() {
    const auto fissata = [](std::string_view key) -> std::optional<std::string> {
        if (auto v = cartella::valoreDiSistema(kGruppoFissate, key))
            return std::move(v->valore);
        return std::nullopt;
    };
    game::TestiImpostazioni testi;
    for (const game::Voce& voce : game::kVoci)
        if (voce.fissabile)
            testi.*voce.testo = fissata(voce.chiave);
    return game::fissateDaTesti(testi);
}

game::Impostazioni caricaImpostazioni() {
    QSettings store = archivio();
    return game::conFissate(caricaImpostazioni(store), caricaFissate());
}

game::Impostazioni caricaImpostazioni(QSettings& store) {
    return game::daTesti(testi(store));
}

bool salvaImpostazioni(const game::Impostazioni& impostazioni) {
    QSettings store = archivio();
    return salvaImpostazioni(store, impostazioni);
}

bool salvaImpostazioni(QSettings& store, const game::Impostazioni& impostazioni) {
    // Written as plain texts, so that the file reads "durata=15", not Qt's @Variant form.
    const game::TestiImpostazioni testi = game::inTesti(impostazioni);
    for (const game::Voce& voce : game::kVoci)
        store.setValue(chiaveDi(voce), testoDi(testi.*voce.testo));
    store.sync();
    return store.status() == QSettings::NoError;
}

ImpostazioniDialog::ImpostazioniDialog(const game::Impostazioni& attuali, QWidget* parent)
    : ImpostazioniDialog(attuali, game::Fissate{}, parent) {}

ImpostazioniDialog::ImpostazioniDialog(const game::Impostazioni& attuali,
                                       const game::Fissate& fissate, QWidget* parent)
    : QDialog(parent), fissate_(fissate), durata_(new QComboBox(this)),
      livello_(new QComboBox(this)), spiegazioneLivello_(new QLabel(this)),
      suoni_(new QCheckBox(QStringLiteral("Suoni"), this)),
      lavagna_(new QCheckBox(QStringLiteral("La lavagna si apre da sola dopo un errore"), this)),
      mirato_(new QCheckBox(QStringLiteral("Allenamento mirato"), this)) {
    setObjectName(QStringLiteral("ImpostazioniDialog"));
    setWindowTitle(QStringLiteral("Impostazioni"));
    setAccessibleName(QStringLiteral("Impostazioni"));
    setAccessibleDescription(
        QStringLiteral("Durata della partita, livello, suoni, lavagna e allenamento mirato. Le "
                       "modifiche valgono dalla prossima partita."));

    durata_->setObjectName(QStringLiteral("durata"));
    for (const int minuti : game::kDurate)
        durata_->addItem(QStringLiteral("%1 minuti").arg(minuti), minuti);
    durata_->addItem(QStringLiteral("senza limite"), game::kSenzaLimite);
    durata_->setAccessibleName(QStringLiteral("Durata della partita"));
    durata_->setAccessibleDescription(
        QStringLiteral("Quanti minuti dura una partita, o senza limite di tempo. Normale: 15 "
                       "minuti."));

    livello_->setObjectName(QStringLiteral("livello"));
    for (const Livello& l : kLivelli) {
        livello_->addItem(QString::fromUtf8(game::descrizioneLivello(l.livello)),
                          game::numeroDelLivello(l.livello));
        livello_->setItemData(livello_->count() - 1, QString::fromUtf8(l.spiegazione),
                              Qt::ToolTipRole);
    }
    livello_->setAccessibleName(QStringLiteral("Livello"));
    livello_->setAccessibleDescription(
        QStringLiteral("Quali parentesi hanno gli esercizi. Normale: Terzo, con tutte le "
                       "parentesi."));
    spiegazioneLivello_->setObjectName(QStringLiteral("spiegazioneLivello"));
    spiegazioneLivello_->setWordWrap(true);
    spiegazioneLivello_->setAccessibleName(QStringLiteral("Che cosa dà il livello"));
    spiegazioneLivello_->setAccessibleDescription(
        QStringLiteral("Le parentesi degli esercizi del livello scelto."));

    suoni_->setObjectName(QStringLiteral("suoni"));
    suoni_->setAccessibleName(QStringLiteral("Suoni"));
    suoni_->setAccessibleDescription(
        QStringLiteral("Se è spuntato, il gioco suona dopo ogni risposta."));
    lavagna_->setObjectName(QStringLiteral("lavagna"));
    lavagna_->setAccessibleName(QStringLiteral("La lavagna si apre da sola dopo un errore"));
    lavagna_->setAccessibleDescription(QStringLiteral(
        "Se è spuntato, dopo una risposta sbagliata si apre la lavagna con i passaggi."));
    mirato_->setObjectName(QStringLiteral("mirato"));
    mirato_->setAccessibleName(QStringLiteral("Allenamento mirato"));
    mirato_->setAccessibleDescription(QStringLiteral(
        "Se è spuntato, metà degli esercizi fanno allenare la regola che il bambino sbaglia più "
        "spesso nelle ultime partite."));
    mirato_->setToolTip(mirato_->accessibleDescription());

    auto* form = new QFormLayout;
    auto* etichettaDurata = new QLabel(QStringLiteral("&Durata della partita"), this);
    etichettaDurata->setBuddy(durata_);
    auto* etichettaLivello = new QLabel(QStringLiteral("&Livello"), this);
    etichettaLivello->setBuddy(livello_);
    // A value the school fixed for every account shows greyed, and says so beside it.
    form->addRow(etichettaDurata,
                 conNota(durata_,
                         sceltoDallaScuola(this, "scuolaDurata", QStringLiteral("la durata")),
                         fissate_.durata.has_value()));
    form->addRow(etichettaLivello,
                 conNota(livello_,
                         sceltoDallaScuola(this, "scuolaLivello", QStringLiteral("il livello")),
                         fissate_.livello.has_value()));
    form->addRow(QString(), spiegazioneLivello_);
    form->addRow(conNota(suoni_, sceltoDallaScuola(this, "scuolaSuoni", QStringLiteral("i suoni")),
                         fissate_.suoni.has_value()));
    form->addRow(conNota(
        lavagna_,
        sceltoDallaScuola(this, "scuolaLavagna", QStringLiteral("se la lavagna si apre da sola")),
        fissate_.lavagnaDopoErrore.has_value()));
    form->addRow(mirato_);

    auto* nota = new QLabel(
        QStringLiteral("Le modifiche valgono dalla prossima partita: con «Nuovo\u00A0gioco» o al "
                       "prossimo avvio.\nIl record si registra solo nelle partite di 15 minuti "
                       "al livello Terzo."),
        this);
    nota->setObjectName(QStringLiteral("nota"));
    nota->setWordWrap(true);
    nota->setAccessibleName(QStringLiteral("Quando valgono le modifiche"));
    nota->setAccessibleDescription(nota->text());

    auto* bottoni = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    struct Bottone {
        QDialogButtonBox::StandardButton quale;
        const char* testo;
        const char* nome;
        const char* descrizione;
    };
    const Bottone descritti[] = {
        {QDialogButtonBox::Ok, "OK", "ok", "Tiene le scelte per la prossima partita."},
        {QDialogButtonBox::Cancel, "Annulla", "annulla", "Chiude senza cambiare niente."},
        {QDialogButtonBox::RestoreDefaults, "&Valori normali", "predefinite",
         "Rimette 15 minuti, livello Terzo, suoni accesi, lavagna solo a richiesta e nessun "
         "allenamento mirato."},
    };
    for (const Bottone& b : descritti) {
        QPushButton* button = bottoni->button(b.quale);
        button->setText(QString::fromUtf8(b.testo));
        button->setObjectName(QString::fromUtf8(b.nome));
        button->setAccessibleName(QString(button->text()).remove(QLatin1Char('&')));
        button->setAccessibleDescription(QString::fromUtf8(b.descrizione));
    }
    connect(bottoni, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(bottoni->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { mostra(game::conFissate(game::Impostazioni{}, fissate_)); });
    connect(livello_, &QComboBox::currentIndexChanged, this, &ImpostazioniDialog::descriviLivello);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(nota);
    layout->addWidget(bottoni);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    mostra(attuali);
}

game::Impostazioni ImpostazioniDialog::scelte() const {
    game::Impostazioni out;
    out.durata = durata_->currentData().toInt();
    out.livello =
        game::livelloDaNumero(livello_->currentData().toInt()).value_or(game::kLivelloStandard);
    out.suoni = suoni_->isChecked();
    out.lavagnaDopoErrore = lavagna_->isChecked();
    out.mirato = mirato_->isChecked();
    return game::valide(out);
}

void ImpostazioniDialog::mostra(const game::Impostazioni& impostazioni) {
    // A fixed value shows whatever is asked: the greyed control holds the school's.
    const game::Impostazioni v = game::conFissate(impostazioni, fissate_);
    durata_->setCurrentIndex(durata_->findData(v.durata));
    livello_->setCurrentIndex(livello_->findData(game::numeroDelLivello(v.livello)));
    suoni_->setChecked(v.suoni);
    lavagna_->setChecked(v.lavagnaDopoErrore);
    mirato_->setChecked(v.mirato);
    descriviLivello();
}

void ImpostazioniDialog::descriviLivello() {
    spiegazioneLivello_->setText(livello_->currentData(Qt::ToolTipRole).toString());
}

bool modificaImpostazioni(QWidget* parent) {
    QSettings store = archivio();
    const game::Impostazioni proprie = caricaImpostazioni(store);
    const game::Fissate fissate = caricaFissate();
    ImpostazioniDialog dialog(game::conFissate(proprie, fissate), fissate, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return salvaImpostazioni(store, game::daConservare(dialog.scelte(), proprie, fissate));
}

} // namespace scuola
