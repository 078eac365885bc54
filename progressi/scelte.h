// What the progress window and the teacher's dialog ask and write the same way: the box before
// a deletion, the file dialog of an export and the folder it starts in, and the CSV file
// written whole or not at all. Each question is a replaceable function, so that a test asks
// with no modal box.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QMessageBox;
class QPushButton;
class QWidget;

namespace scelte {

// Asks whether to delete every game of the one named; true to delete.
using Conferma = std::function<bool(QWidget* parent, const QString& nome)>;
// Asks where to write the CSV file, starting from a suggested path; "" to give up.
using SceltaFile = std::function<QString(QWidget* parent, const QString& suggerito)>;

// The box before a deletion, and its one button that deletes.
struct DomandaCancella {
    std::unique_ptr<QMessageBox> box;
    QPushButton* cancella = nullptr; // owned by the box
};

// A box titled `titolo` asking `domanda`, with `avvertenza` below it, and two buttons:
// "Cancella", and "Annulla", the default, which Esc and closing the box also mean. The texts
// are plain text, whatever a name in them holds.
DomandaCancella domandaCancella(QWidget* parent, const QString& titolo, const QString& domanda,
                                const QString& avvertenza);

// The real confirmation: domandaCancella with `domanda` completed by the name (its "%1");
// true only when its "Cancella" was pressed.
Conferma confermaConBox(QString titolo, QString domanda, QString avvertenza);

// The real file dialog, titled `titolo`, offering CSV files.
SceltaFile sceltaCsv(QString titolo);

// Where an export is first offered: the user's documents, or their home without one.
QString cartellaEsportazioni();

// The path chosen, with ".csv" added when it has no extension: the file still opens in the
// spreadsheet on a double-click.
QString conEstensioneCsv(const QString& scelto);

// Writes `testo` to `percorso` through a temporary file that takes the name only once
// complete; empty on success, else why not.
QString scriviFile(const QString& percorso, const std::string& testo);

} // namespace scelte
