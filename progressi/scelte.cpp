/*
 * Builds the box that asks before a deletion, turns it and the CSV save dialog into the
 * replaceable functions Conferma and SceltaFile, and writes export files. confermaConBox keeps its
 * three texts by value and makes a fresh box from domandaCancella on each call, runs it modally,
 * then compares the pressed button with the stored "Cancella". scriviFile goes through QSaveFile,
 * so the target is replaced only after a complete write.
 */
#include "progressi/scelte.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <utility>

namespace scelte {

DomandaCancella domandaCancella(QWidget* parent, const QString& titolo, const QString& domanda,
                                const QString& avvertenza) {
    DomandaCancella d{std::make_unique<QMessageBox>(parent)};
    QMessageBox& box = *d.box;
    // A name is only text: whatever a child typed, it is shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(titolo);
    box.setText(domanda);
    box.setInformativeText(avvertenza);
    d.cancella = box.addButton(QStringLiteral("Cancella"), QMessageBox::DestructiveRole);
    QPushButton* no = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    // Annulla is both the default and the escape button, so Enter or Esc on an untouched box never
    // deletes.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    return d;
}

Conferma confermaConBox(QString titolo, QString domanda, QString avvertenza) {
    return [titolo = std::move(titolo), domanda = std::move(domanda),
            avvertenza = std::move(avvertenza)](QWidget* parent, const QString& nome) {
        const auto d = domandaCancella(parent, titolo, domanda.arg(nome), avvertenza);
        d.box->exec();
        // The pointers are compared, so any button other than the stored "Cancella" gives false.
        return d.box->clickedButton() == d.cancella;
    };
}

SceltaFile sceltaCsv(QString titolo) {
    return [titolo = std::move(titolo)](QWidget* parent, const QString& suggerito) {
        return QFileDialog::getSaveFileName(parent, titolo, suggerito,
                                            QStringLiteral("File CSV (*.csv);;Tutti i file (*)"));
    };
}

QString cartellaEsportazioni() {
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt gives an empty string when it knows no documents folder.
    return documenti.isEmpty() ? QDir::homePath() : documenti;
}

QString conEstensioneCsv(const QString& scelto) {
    // Only the file name's suffix counts: "cartella.x/voti" becomes "cartella.x/voti.csv", while
    // "voti.txt" is kept as chosen.
    return QFileInfo(scelto).suffix().isEmpty() ? scelto + QStringLiteral(".csv") : scelto;
}

QString scriviFile(const QString& percorso, const std::string& testo) {
    QSaveFile file(percorso);
    const auto size = static_cast<qint64>(testo.size());
    // The checks short-circuit, so a short write never reaches commit(), and the QSaveFile then
    // drops its temporary file, leaving any earlier file at `percorso` untouched.
    if (file.open(QIODevice::WriteOnly) && file.write(testo.data(), size) == size && file.commit())
        return {};
    return file.errorString();
}

} // namespace scelte
