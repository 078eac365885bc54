// The teacher's settings on disk and the dialog that changes them. The settings
// live in one file, ~/.config/quorvani/quorvani.conf (under $XDG_CONFIG_HOME when
// it is set); a value that anyone has spoiled there is read as its default,
// silently, and is left in the file until the dialog writes it again.
#pragma once

#include "game/impostazioni.h"

#include <QDialog>
#include <QSettings>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;

namespace scuola {

// The keys the program keeps in the settings file beside the settings (whose keys are in
// game::kVoci), named once.
namespace chiave {
// Whether la lavagna was open when the game last ended, and where it stood.
inline constexpr const char* kLavagnaAperta = "lavagna/aperta";
inline constexpr const char* kLavagnaPosizione = "lavagna/posizione";
} // namespace chiave

// The group of the school's file that holds the values fixed for every account.
inline constexpr const char* kGruppoFissate = "fissate";

// The user's settings file as a store; what the program keeps there between runs goes
// through it, under the keys above.
QSettings archivio();

// The settings file of the user: ~/.config/quorvani/quorvani.conf.
QString fileImpostazioni();

// The school's settings file, the same for every account of the computer, as Qt's system
// scope names it: quorvani/quorvani.conf in the first folder of $XDG_CONFIG_DIRS that holds
// one (/etc/xdg when the variable is unset or empty); in the first folder when none does.
QString fileFissate();

// The values the school's file fixes under [fissate]; none when there is no such file.
game::Fissate caricaFissate();

// The settings of the next game: the user's file with the school's fixed values over it;
// defaults for a missing file, key or value.
game::Impostazioni caricaImpostazioni();
// The settings in the given store; defaults for a missing key or a foreign value.
game::Impostazioni caricaImpostazioni(QSettings& store);

// Writes the settings to the user's file; false when the file could not be written.
bool salvaImpostazioni(const game::Impostazioni& impostazioni);
// Writes the settings to the given store and flushes it; false when that failed.
bool salvaImpostazioni(QSettings& store, const game::Impostazioni& impostazioni);

// "Impostazioni": the length of the game, the level, the sounds, the lavagna and the
// targeted training.
// It only shows and collects a choice; whoever opens it saves what it returns.
class ImpostazioniDialog : public QDialog {
  public:
    // A dialog showing `attuali`, the settings that the next game would take.
    explicit ImpostazioniDialog(const game::Impostazioni& attuali, QWidget* parent = nullptr);
    // The same, with the values in `fissate` shown greyed and "scelto dalla scuola" beside.
    ImpostazioniDialog(const game::Impostazioni& attuali, const game::Fissate& fissate,
                       QWidget* parent = nullptr);

    // The settings as the dialog shows them now.
    game::Impostazioni scelte() const;
    // Shows `impostazioni` in the controls (values outside their sets as defaults).
    void mostra(const game::Impostazioni& impostazioni);

  private:
    void descriviLivello();

    game::Fissate fissate_;
    QComboBox* durata_;
    QComboBox* livello_;
    QLabel* spiegazioneLivello_;
    QCheckBox* suoni_;
    QCheckBox* lavagna_;
    QCheckBox* mirato_;
};

// Opens the dialog on the user's settings, with the school's fixed ones greyed, and saves
// them when the teacher confirms (the user's own values stay under the fixed ones); true when
// settings were saved. The change holds from the next game on.
bool modificaImpostazioni(QWidget* parent);

} // namespace scuola
