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

std::unique_ptr<QMessageBox> domandaCancella(QWidget* parent, const QString& titolo,
                                             const QString& domanda, const QString& avvertenza) {
    auto box = std::make_unique<QMessageBox>(parent);
    // A name is only text: whatever a child typed, it is shown as typed, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(titolo);
    box->setText(domanda);
    box->setInformativeText(avvertenza);
    box->addButton(QStringLiteral("Cancella"), QMessageBox::DestructiveRole);
    QPushButton* no = box->addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    box->setDefaultButton(no);
    return box;
}

Conferma confermaConBox(QString titolo, QString domanda, QString avvertenza) {
    return [titolo = std::move(titolo), domanda = std::move(domanda),
            avvertenza = std::move(avvertenza)](QWidget* parent, const QString& nome) {
        const auto box = domandaCancella(parent, titolo, domanda.arg(nome), avvertenza);
        box->exec();
        return box->clickedButton() == box->buttons().value(0);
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
    return documenti.isEmpty() ? QDir::homePath() : documenti;
}

QString conEstensioneCsv(const QString& scelto) {
    return QFileInfo(scelto).suffix().isEmpty() ? scelto + QStringLiteral(".csv") : scelto;
}

QString scriviFile(const QString& percorso, const std::string& testo) {
    QSaveFile file(percorso);
    const auto size = static_cast<qint64>(testo.size());
    if (file.open(QIODevice::WriteOnly) && file.write(testo.data(), size) == size && file.commit())
        return {};
    return file.errorString();
}

} // namespace scelte
