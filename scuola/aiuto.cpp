/*
 * Builds the help window and the about box. testoAiuto gives the HTML that ComeSiGioca shows in a
 * read-only browser, and mostraAiuto looks for an existing window among the parent's direct
 * children by object name, so repeated calls bring back one window instead of stacking new ones.
 * The about box takes its version and licence from two build-time macros, and the build stops if
 * either is not defined.
 */
#include "scuola/aiuto.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#ifndef QUORVANI_VERSION
#error "QUORVANI_VERSION must be set to the project's version"
#endif
#ifndef QUORVANI_LICENSE
#error "QUORVANI_LICENSE must be set to the licence of the program"
#endif

namespace scuola {

// A raw string literal, so its quotes and apostrophes need no escaping, and its line breaks are
// only spacing to the HTML.
QString testoAiuto() {
    // Short sentences and words a child of eight knows; the texts quoted are the game's own.
    return QStringLiteral(R"(<h2>Come si gioca</h2>
<p>In alto c'è un'espressione, per esempio <b>2+[3x2+(5-1)]</b>.
Calcola il risultato e scrivilo nella casella accanto al segno <b>=</b>.
Poi premi il tasto <b>Invio</b>.</p>
<p>Il gioco ti dice subito se è giusto: <i>Esatto, è incredibile!!!</i>
Se è sbagliato, ti dice <i>Sbagliato!!</i> e il risultato giusto.</p>
<p>Premi di nuovo <b>Invio</b>, o il bottone <b>Nuovo calcolo</b>, e arriva un'altra espressione.
Il tempo che resta è scritto nel riquadro blu. Di solito una partita dura 15 minuti.</p>

<h2>I segni</h2>
<table cellpadding="3">
<tr><td><b>+</b></td><td>più: si aggiunge</td></tr>
<tr><td><b>-</b></td><td>meno: si toglie</td></tr>
<tr><td><b>x</b></td><td>per: è la moltiplicazione</td></tr>
<tr><td><b>:</b></td><td>diviso: è la divisione</td></tr>
</table>

<h2>Le parentesi</h2>
<p>Ci sono tre tipi di parentesi: le tonde <b>( )</b>, le quadre <b>[ ]</b> e le graffe
<b>{ }</b>. Le parentesi dicono che cosa devi calcolare prima.</p>
<ol>
<li>Prima calcoli dentro le tonde <b>( )</b>.</li>
<li>Poi dentro le quadre <b>[ ]</b>.</li>
<li>Poi dentro le graffe <b>{ }</b>.</li>
<li>Alla fine calcoli quello che resta fuori.</li>
</ol>
<p>Dentro le parentesi, e anche fuori, fai prima le <b>x</b> e i <b>:</b>, da sinistra a destra.
Dopo fai i <b>+</b> e i <b>-</b>, da sinistra a destra.</p>
<p>Un esempio: <b>2+[3x2+(5-1)]</b><br>
prima le tonde: 5-1 fa 4, e resta <b>2+[3x2+4]</b><br>
poi le quadre: 3x2 fa 6, e 6+4 fa 10, e resta <b>2+10</b><br>
alla fine: 2+10 fa <b>12</b>.</p>

<h2>Il punteggio e il record</h2>
<p>Ogni risposta esatta vale un punto: i tuoi punti sono le <b>Risposte esatte</b>.
Il gioco conta anche le risposte errate e quelle totali.</p>
<p>Il <b>record</b> è il punteggio più alto di sempre, con il nome di chi l'ha fatto.
Quando il tempo finisce, o quando premi <b>Exit</b>, il gioco guarda i tuoi punti:
se sono più del record, il record diventa tuo!</p>
<p>Attenzione: se chiudi la finestra in un altro modo, il record non si registra.
Il record conta solo nelle partite normali, di 15 minuti al livello Terzo.</p>

<h2>La lavagna</h2>
<p>Vuoi vedere come si fa? Apri <b>La lavagna</b> dal menu <b>Scuola</b>, o premi
<b>Ctrl+L</b>.
Dopo ogni tua risposta la lavagna scrive tutti i passaggi, uno per riga, come la maestra.
Se hai sbagliato, ti fa vedere anche che cosa forse hai fatto tu.
La lavagna sta accanto al gioco e non lo copre mai: puoi continuare a rispondere.</p>

<h2>Le impostazioni</h2>
<p>Nel menu <b>Scuola</b>, <b>Impostazioni</b> sceglie quanto dura una partita, il livello
degli esercizi e i suoni.
Di solito le sceglie un grande: la maestra o un genitore.
Se una scelta è grigia e accanto c'è scritto <i>scelto dalla scuola</i>, l'ha decisa la
scuola per tutti.</p>

<h2>I miei progressi</h2>
<p>Nel menu <b>Scuola</b>, <b>Progressi e classifica</b> apre la finestra
<b>I miei progressi</b>.
Lì c'è la classifica delle partite migliori.
Scegli il tuo nome e guarda i tuoi grafici: le risposte esatte sono verdi, le sbagliate
sono rosse.
Così vedi come migliori, partita dopo partita!</p>
)");
}

// Qt::Window makes this a top-level window of its own even though it has a parent: it is deleted
// with the parent but never drawn inside it.
ComeSiGioca::ComeSiGioca(QWidget* parent) : QWidget(parent, Qt::Window), testo_(new QTextBrowser) {
    // mostraAiuto finds the window by this object name; if the two differ, each call opens a new
    // window.
    setObjectName(QStringLiteral("ComeSiGioca"));
    setWindowTitle(QStringLiteral("Come si gioca"));
    setAccessibleName(QStringLiteral("Come si gioca"));
    setAccessibleDescription(
        QStringLiteral("Come si gioca, che cosa vogliono dire i segni e le parentesi, "
                       "come funzionano il punteggio e il record, la lavagna, le impostazioni "
                       "e i progressi."));

    testo_->setObjectName(QStringLiteral("testoAiuto"));
    // With links not followed, clicking an anchor cannot move the browser away from the help text.
    testo_->setOpenLinks(false);
    testo_->setHtml(testoAiuto());
    // Only the point size changes; the family and the other attributes stay those of the browser's
    // current font.
    QFont font = testo_->font();
    font.setPointSizeF(13);
    testo_->setFont(font);
    testo_->setAccessibleName(QStringLiteral("Testo dell'aiuto"));
    testo_->setAccessibleDescription(
        QStringLiteral("Le regole del gioco. Si scorre con le frecce e con Pagina giù."));

    auto* chiudi = new QPushButton(QStringLiteral("&Chiudi"));
    chiudi->setObjectName(QStringLiteral("chiudi"));
    chiudi->setAccessibleName(QStringLiteral("Chiudi"));
    chiudi->setAccessibleDescription(QStringLiteral("Chiude l'aiuto e torna al gioco."));
    chiudi->setDefault(true);
    // close only hides the window, since nothing here sets it to be deleted on close, so it stays
    // a child of parent and mostraAiuto can find it and show it again.
    connect(chiudi, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(testo_);
    layout->addWidget(chiudi, 0, Qt::AlignRight);
    resize(560, 620);
    // Focus on the text lets the arrows and Page Down scroll it at once, as its accessible
    // description promises.
    testo_->setFocus();
}

void ComeSiGioca::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes the window; with Shift or Ctrl held the key goes on to QWidget's
    // handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

ComeSiGioca* mostraAiuto(QWidget* parent) {
    // Only direct children are searched, so a help window belonging to a widget further down is
    // not reused; with a null parent there is nothing to search and every call makes a new window.
    auto* finestra = parent ? parent->findChild<ComeSiGioca*>(QStringLiteral("ComeSiGioca"),
                                                              Qt::FindDirectChildrenOnly)
                            : nullptr;
    if (!finestra)
        finestra = new ComeSiGioca(parent);
    // show alone would leave a window that is already open buried under others; raise and
    // activateWindow bring it to the front with the keyboard focus.
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
    return finestra;
}

QString titoloInformazioni() {
    return QStringLiteral("Informazioni su Gioca con le quorvani");
}

QString testoInformazioni() {
    // Both placeholders are filled in one arg call, so a "%" in the version text cannot be read as
    // a marker for the licence.
    return QStringLiteral("<h3>Gioca con le quorvani</h3>"
                          "<p>Versione %1</p>"
                          "<p>Un gioco per la scuola: calcola le espressioni con le parentesi "
                          "tonde, quadre e graffe prima che scada il tempo.</p>"
                          "<p>Licenza: %2</p>")
        .arg(QLatin1String(QUORVANI_VERSION), QLatin1String(QUORVANI_LICENSE));
}

void mostraInformazioni(QWidget* parent) {
    // QMessageBox::about is modal: the call returns only when the box is closed.
    QMessageBox::about(parent, titoloInformazioni(), testoInformazioni());
}

} // namespace scuola
