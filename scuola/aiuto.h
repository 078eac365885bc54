// "Come si gioca", the help page a child can read, and the about box.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace scuola {

// The help page, as HTML for a QTextBrowser.
QString testoAiuto();

// A plain window with the help page and a button that closes it.
class ComeSiGioca : public QWidget {
  public:
    // A top-level window of its own (a child of `parent` only for its lifetime).
    explicit ComeSiGioca(QWidget* parent = nullptr);

  protected:
    // Escape closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QTextBrowser* testo_;
};

// Shows the help window of `parent`, making it the first time and raising it after.
ComeSiGioca* mostraAiuto(QWidget* parent);

// Title of the about box: "Informazioni su Gioca con le quorvani".
QString titoloInformazioni();
// Text of the about box: name, version, what the game is, licence.
QString testoInformazioni();
// The about box, in the style of QMessageBox::about; returns when it is closed.
void mostraInformazioni(QWidget* parent);

} // namespace scuola
