// "Stampa una scheda": the teacher chooses the level or a step of the path, the number of
// exercises, the key or not and the sheet's code, then prints the sheet or saves it as a PDF
// file.
#pragma once

#include "schede/scheda.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QShowEvent;
class QSpinBox;

namespace schede {

class DialogoScheda : public QDialog {
  public:
    // A dialog with `livello` (the level of the games to come) chosen, no step of the path,
    // 20 exercises, no key.
    explicit DialogoScheda(generator::Livello livello, QWidget* parent = nullptr);

    // The boxes the dialog opens, replaceable so that a test opens none. Each default is the
    // real box.
    // Asks where to save, offering `proposta`; the path, or empty when the teacher gives up.
    std::function<QString(QWidget* parent, const QString& titolo, const QString& proposta,
                          const QString& filtro)>
        chiediFile;
    // Lets the teacher choose and set up the printer; true to print on it.
    std::function<bool(QPrinter& printer, QWidget* parent)> chiediStampante;
    // Tells the teacher that the sheet could not be saved or printed, and why.
    std::function<void(QWidget* parent, const QString& testo)> avvisa;

    // The level chosen.
    generator::Livello livello() const;
    // The step of the path chosen, 1 to 7; none when the sheet is of the level.
    std::optional<int> tappa() const;
    // The number of exercises chosen: 10, 20 or 30.
    int quantita() const;
    // The sheet's code shown: 1 to 9999.
    int codice() const;
    // True when the key is to follow the exercises.
    bool soluzioni() const;
    // The sheet the choices give.
    Scheda scheda() const;

    // "Salva PDF...": asks for a file and writes the sheet there; true when it was written.
    bool salvaPdf();
    // "Stampa...": asks for a printer and prints the sheet on it; true when it was printed.
    bool stampa();

  protected:
    // Each opening offers a new sheet: a new code at random.
    void showEvent(QShowEvent* event) override;

  private:
    // Greys the level while a step is chosen, and says what gives a sheet again.
    void aggiornaScelta();

    QComboBox* livello_;
    QComboBox* tappa_;
    QComboBox* quantita_;
    QCheckBox* soluzioni_;
    QSpinBox* codice_;
    QLabel* esito_;
    QLabel* etichettaLivello_ = nullptr;
    QLabel* nota_ = nullptr;
};

} // namespace schede
