/*
 * Runs the dialog in which a sheet of exercises is chosen and then printed or saved as a PDF. The
 * constructor fills the combo boxes, and their item data hold the level's value, the step's number
 * (0 for none) and the exercise count. The getters read that data back, and scheda() turns the
 * choices into a sheet: by step when one is chosen, else by level. salvaPdf and stampa both build
 * the sheet through scheda(), ask through the replaceable hooks, warn through avvisa on failure
 * and write success into esito_. aggiornaScelta keeps the level box and the note in step with the
 * step box, and showEvent draws a new code on each show made by the program.
 */
#include "stampa/dialogoscheda.h"

#include "game/impostazioni.h"
#include "percorso/tappe.h"
#include "stampa/pagine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

namespace schede {

namespace {

// The order of the level items in the box; livello() also searches this list to turn an item's int
// data back into a level.
constexpr generator::Livello kLivelli[] = {generator::Livello::Primo, generator::Livello::Secondo,
                                           generator::Livello::Terzo};

// Strips the mnemonic marker from a button's text for its accessible name, so "S&tampa..." becomes
// "Stampa...".
QString titoloDi(const QString& testo) {
    return QString(testo).remove(QLatin1Char('&'));
}

// The item of the steps' list that is no step: the sheet of the level.
constexpr int kNessunaTappa = 0;

} // namespace

// Every widget is created with the dialog as parent, so Qt deletes them with it; nota_ and
// etichettaLivello_ are made later in the body.
DialogoScheda::DialogoScheda(generator::Livello livello, QWidget* parent)
    : QDialog(parent), livello_(new QComboBox(this)), tappa_(new QComboBox(this)),
      quantita_(new QComboBox(this)),
      soluzioni_(new QCheckBox(QStringLiteral("con le &soluzioni"), this)),
      codice_(new QSpinBox(this)), esito_(new QLabel(this)) {
    // Default hooks that open the real boxes; they are plain members, so a caller may replace them
    // at any time before salvaPdf or stampa runs.
    chiediFile = [](QWidget* genitore, const QString& titolo, const QString& proposta,
                    const QString& filtro) {
        return QFileDialog::getSaveFileName(genitore, titolo, proposta, filtro);
    };
    // The print dialog writes the chosen printer and its settings straight into `printer`; only an
    // accepted dialog lets stampa go on.
    chiediStampante = [](QPrinter& printer, QWidget* genitore) {
        QPrintDialog dialogo(&printer, genitore);
        dialogo.setWindowTitle(QStringLiteral("Stampa la scheda"));
        return dialogo.exec() == QDialog::Accepted;
    };
    avvisa = [](QWidget* genitore, const QString& testo) {
        QMessageBox::warning(genitore, QStringLiteral("Stampa una scheda"), testo);
    };

    setObjectName(QStringLiteral("DialogoScheda"));
    setWindowTitle(QStringLiteral("Stampa una scheda"));
    setAccessibleName(QStringLiteral("Stampa una scheda"));
    setAccessibleDescription(QStringLiteral(
        "Una scheda di espressioni da fare su carta, con le soluzioni se servono: da stampare "
        "o da salvare come file PDF."));

    livello_->setObjectName(QStringLiteral("livello"));
    // Each level by what it holds, as the settings name it.
    for (const generator::Livello l : kLivelli) {
        livello_->addItem(QString::fromUtf8(game::descrizioneLivello(l)), static_cast<int>(l));
        QString spiegazione = QString::fromUtf8(parentesiDelLivello(l));
        // Capitalises the first letter of the level's bracket description, and a full stop is
        // added below, for the item's tooltip.
        spiegazione[0] = spiegazione[0].toUpper();
        livello_->setItemData(livello_->count() - 1, spiegazione + QLatin1Char('.'),
                              Qt::ToolTipRole);
    }
    // findData gives -1 when `livello` matches no item; std::max turns that into the first item,
    // not into an empty selection.
    livello_->setCurrentIndex(std::max(0, livello_->findData(static_cast<int>(livello))));
    livello_->setAccessibleName(QStringLiteral("Livello"));
    livello_->setAccessibleDescription(
        QStringLiteral("Quali parentesi hanno gli esercizi della scheda."));

    tappa_->setObjectName(QStringLiteral("tappa"));
    // First no step, the sheet of the level as it always was; then each step by its title,
    // with its rule in the tip.
    tappa_->addItem(QStringLiteral("Nessuna tappa: esercizi del livello"), kNessunaTappa);
    tappa_->setItemData(0, QStringLiteral("Gli esercizi del livello scelto sopra."),
                        Qt::ToolTipRole);
    // Each step's number is its item data; tappa() reads 0 as no step, so a step numbered 0 could
    // never be chosen.
    for (const percorso::Tappa& t : percorso::kTappe) {
        tappa_->addItem(QString::fromUtf8(titoloDellaTappa(t.numero)), t.numero);
        tappa_->setItemData(tappa_->count() - 1, QString::fromUtf8(t.insegna), Qt::ToolTipRole);
    }
    tappa_->setCurrentIndex(0);
    tappa_->setAccessibleName(QStringLiteral("Tappa del percorso"));
    tappa_->setAccessibleDescription(QStringLiteral(
        "Una tappa del percorso: la scheda ha gli esercizi della sua regola invece di quelli "
        "del livello. Nessuna tappa: la scheda è del livello."));

    quantita_->setObjectName(QStringLiteral("esercizi"));
    for (const int n : kQuantita)
        quantita_->addItem(QStringLiteral("%1 esercizi").arg(n), n);
    // Selects the item whose data equals kQuantitaStandard, the count the dialog starts with.
    quantita_->setCurrentIndex(quantita_->findData(kQuantitaStandard));
    quantita_->setAccessibleName(QStringLiteral("Numero di esercizi"));
    quantita_->setAccessibleDescription(
        QStringLiteral("Quanti esercizi ha la scheda: 10, 20 o 30. Normale: 20."));

    codice_->setObjectName(QStringLiteral("codice"));
    codice_->setRange(kCodiceMinimo, kCodiceMassimo);
    // The code is written on the sheet as digits alone; the spin box shows it the same way.
    codice_->setLocale(QLocale::c());
    // Only the first code; showEvent draws another at each opening made by the program.
    codice_->setValue(codiceACaso());
    codice_->setAccessibleName(QStringLiteral("Codice della scheda"));

    soluzioni_->setObjectName(QStringLiteral("soluzioni"));
    soluzioni_->setAccessibleName(QStringLiteral("Con le soluzioni"));
    soluzioni_->setAccessibleDescription(QStringLiteral(
        "Se è spuntato, dopo gli esercizi vengono le pagine con tutti i passaggi e i "
        "risultati."));

    // Its text depends on the step choice and is set by aggiornaScelta, which the constructor
    // calls at its end.
    nota_ = new QLabel(this);
    nota_->setObjectName(QStringLiteral("nota"));
    nota_->setWordWrap(true);
    nota_->setAccessibleName(QStringLiteral("Il codice della scheda"));

    esito_->setObjectName(QStringLiteral("esito"));
    esito_->setWordWrap(true);
    esito_->setAccessibleName(QStringLiteral("Esito"));
    esito_->setAccessibleDescription(
        QStringLiteral("Dove è stata salvata l'ultima scheda, o se è andata alla stampante."));

    auto* form = new QFormLayout;
    // Each label has its field as buddy, so the label's Alt mnemonic moves focus to that field.
    const struct {
        const char* testo;
        QWidget* campo;
    } etichette[] = {{"&Livello", livello_},
                     {"Pe&rcorso", tappa_},
                     {"&Esercizi", quantita_},
                     {"&Codice", codice_}};
    for (const auto& e : etichette) {
        auto* etichetta = new QLabel(QString::fromUtf8(e.testo), this);
        etichetta->setObjectName(QStringLiteral("etichetta_") + e.campo->objectName());
        etichetta->setBuddy(e.campo);
        form->addRow(etichetta, e.campo);
        // Kept for aggiornaScelta, which greys it together with the level box; it must be set
        // before the call at the end of the constructor.
        if (e.campo == livello_)
            etichettaLivello_ = etichetta;
    }
    // A row with no label, so the check box spans the form's width.
    form->addRow(soluzioni_);

    // The Close button emits rejected, which is connected to reject below.
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Close, this);
    bottoni->setObjectName(QStringLiteral("bottoni"));
    QPushButton* stampa =
        bottoni->addButton(QStringLiteral("S&tampa..."), QDialogButtonBox::ActionRole);
    QPushButton* salva =
        bottoni->addButton(QStringLiteral("Salva &PDF..."), QDialogButtonBox::ActionRole);
    QPushButton* chiudi = bottoni->button(QDialogButtonBox::Close);
    chiudi->setText(QStringLiteral("C&hiudi"));
    const struct {
        QPushButton* bottone;
        const char* nome;
        const char* descrizione;
    } descritti[] = {
        {stampa, "stampa", "Sceglie la stampante e stampa la scheda."},
        {salva, "salvaPdf", "Sceglie dove salvare la scheda come file PDF e la salva."},
        {chiudi, "chiudi", "Chiude la finestra e torna al gioco."},
    };
    for (const auto& d : descritti) {
        d.bottone->setObjectName(QString::fromUtf8(d.nome));
        d.bottone->setAccessibleName(titoloDi(d.bottone->text()));
        d.bottone->setAccessibleDescription(QString::fromUtf8(d.descrizione));
        // Enter in the code box must not print or save by itself.
        d.bottone->setAutoDefault(false);
    }
    // this-> is needed because the local QPushButton pointer named stampa hides the method here.
    connect(stampa, &QPushButton::clicked, this, [this] { this->stampa(); });
    connect(salva, &QPushButton::clicked, this, [this] { salvaPdf(); });
    connect(bottoni, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Any change of step re-greys the level and rewrites the note.
    connect(tappa_, &QComboBox::currentIndexChanged, this, [this] { aggiornaScelta(); });
    // The step is chosen right after the level it stands in for, as the form shows them.
    setTabOrder(livello_, tappa_);
    setTabOrder(tappa_, quantita_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(nota_);
    layout->addWidget(esito_);
    layout->addWidget(bottoni);
    // The dialog's size follows its contents, so it grows and shrinks as the note and the result
    // change length.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Sets the level's enabled state and the note for the initial "no step" item.
    aggiornaScelta();
}

void DialogoScheda::aggiornaScelta() {
    const bool diTappa = tappa().has_value();
    // A step's exercises are the same at any level: the level is greyed, not changed, so
    // that going back to no step gives the level's sheet again.
    livello_->setEnabled(!diTappa);
    etichettaLivello_->setEnabled(!diTappa);
    const QString stesso =
        diTappa ? QStringLiteral("la stessa tappa") : QStringLiteral("lo stesso livello");
    nota_->setText(QStringLiteral("Ogni volta un codice nuovo. Per stampare di nuovo una scheda, "
                                  "o le sue soluzioni, scrivi il suo codice e scegli %1.")
                       .arg(stesso));
    nota_->setAccessibleDescription(nota_->text());
    codice_->setAccessibleDescription(
        QStringLiteral("Un numero da 1 a 9999. Con %1, lo stesso codice dà sempre gli stessi "
                       "esercizi.")
            .arg(stesso));
}

// Maps the current item's int data back to a level; if no level in kLivelli matches, Terzo is
// returned.
generator::Livello DialogoScheda::livello() const {
    const int numero = livello_->currentData().toInt();
    for (const generator::Livello l : kLivelli)
        if (static_cast<int>(l) == numero)
            return l;
    return generator::Livello::Terzo;
}

// Item 0 holds kNessunaTappa, so choosing it gives no step; any other item gives that step's
// number.
std::optional<int> DialogoScheda::tappa() const {
    const int numero = tappa_->currentData().toInt();
    if (numero == kNessunaTappa)
        return std::nullopt;
    return numero;
}

int DialogoScheda::quantita() const {
    return quantita_->currentData().toInt();
}

int DialogoScheda::codice() const {
    return codice_->value();
}

bool DialogoScheda::soluzioni() const {
    return soluzioni_->isChecked();
}

// A chosen step takes precedence, and the level is ignored then; the same code with the same
// choice gives the same sheet.
Scheda DialogoScheda::scheda() const {
    if (const std::optional<int> t = tappa())
        return faiSchedaDellaTappa(*t, quantita(), codice());
    return faiScheda(livello(), quantita(), codice());
}

// Proposes "scheda N.pdf" in the documents folder, e.g. "scheda 42.pdf" for code 42; an empty
// answer means the user gave up and returns false with no warning.
bool DialogoScheda::salvaPdf() {
    const QString proposta =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("scheda %1.pdf").arg(codice()));
    QString percorso = chiediFile(this, QStringLiteral("Salva la scheda"), proposta,
                                  QStringLiteral("File PDF (*.pdf)"));
    if (percorso.isEmpty())
        return false;
    // A name typed without an ending gets the PDF one, as the filter promised.
    if (QFileInfo(percorso).suffix().isEmpty())
        percorso += QStringLiteral(".pdf");
    const QString errore = scriviPdf(scheda(), soluzioni(), percorso);
    if (!errore.isEmpty()) {
        // Cleared first, so an earlier success is not left showing beside the warning.
        esito_->clear();
        avvisa(this, errore + QLatin1Char('.'));
        return false;
    }
    esito_->setText(
        QStringLiteral("Scheda %1 salvata in %2.").arg(QString::number(codice()), percorso));
    return true;
}

// The page layout and document name are set before the printer dialog, which shows them and may
// change them; cancelling returns false silently.
bool DialogoScheda::stampa() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(impaginazione());
    printer.setDocName(QStringLiteral("Scheda %1").arg(codice()));
    if (!chiediStampante(printer, this))
        return false;
    // On failure esito_ is cleared, as in salvaPdf, and the teacher is warned with the sheet's
    // code.
    if (!stampaScheda(scheda(), soluzioni(), printer)) {
        esito_->clear();
        avvisa(this, QStringLiteral("Impossibile stampare la scheda %1.").arg(codice()));
        return false;
    }
    esito_->setText(QStringLiteral("Scheda %1 mandata alla stampante.").arg(codice()));
    return true;
}

void DialogoScheda::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, such as restoring a minimised window; only a
    // show or exec call from the program draws a new code and clears the last result.
    if (!event->spontaneous()) {
        codice_->setValue(codiceACaso());
        esito_->clear();
    }
    QDialog::showEvent(event);
}

} // namespace schede
