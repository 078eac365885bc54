// "Il percorso": the seven steps of the path for one child, what each teaches in a line, the
// child's stars, and the step suggested next; the child picks a step and plays it. A window
// of its own: it shows what the path's rules (percorso/) say, and decides none of it.
#pragma once

#include "storico/percorso.h"

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

class Percorso : public QDialog {
    Q_OBJECT

  public:
    // The path of `nome` as `stato` holds it, the suggested step chosen.
    Percorso(const QString& nome, const storico::StatoPercorso& stato, QWidget* parent = nullptr);

    // The step chosen, 1 to 7.
    int tappaScelta() const;

  signals:
    // "Gioca" on step `tappa`.
    void gioca(int tappa);

  private:
    QListWidget* tappe_ = nullptr;
    QPushButton* gioca_ = nullptr;
};
