/*
 * A constant table of the window's controls, one Controllo per control, written with designated
 * initialisers so that each row names only the fields that differ from the defaults in the header.
 * Sizes and places are in twips, so a row converts to pixels through kTwipsPerPixel: the
 * expression's 7455 by 780 becomes 497 by 52. Rows that the window writes to carry one pointer to
 * a member of Vista (label, box or button), which says where the made widget is stored; the rest
 * are only drawn. controlli() gives the whole table in layout order, and riga() finds a single row
 * by object name.
 */
#include "gioco/tabella.h"

#include "assets/assets.h"

#include <array>
#include <cstring>

namespace tabella {
namespace {

using caratteri::FontSpec;

// Shared by four rows: the "=" sign and the three score counters (lblScore, lblScore2, lblScore1).
// The fields follow caratteri::FontSpec's order, and the second is the point size.
constexpr FontSpec kTimes36{"Times New Roman", 36, true, false};
// The most shared font: the three "Risposte" captions, the record line's "Il record è di" and "con
// punti", and lblpunti, six rows in all.
constexpr FontSpec kSans18{"MS Sans Serif", 18, false, false};
// Used by the two buttons only. The size field takes fractions such as 8.25 and 27.75, so it
// cannot be an integer type: a braced constexpr initialiser would refuse the narrowing.
constexpr FontSpec kButtonFont{"MS Sans Serif", 8.25, true, false};

// Turns a 0xRRGGBB value into an opaque QRgb by setting the alpha byte, so rgb(0x0000C0) gives
// 0xFF0000C0. Even black, rgb(0), becomes 0xFF000000 and so is never 0, which keeps the header's
// rule that a plain 0 means the default text colour or a transparent background.
constexpr QRgb rgb(unsigned value) {
    return 0xFF000000u | value;
}

// clang-format off
constexpr std::array kControlli = {
    Controllo{.name = "Label2", .kind = Kind::Label, .caption = "50*(85-(3*5)-(2+(2+1)))",
              .left = 0, .top = 0, .width = 7455, .height = 780,
              .font = {"Times New Roman", 27.75, true, false},
              .background = rgb(0x80FFFF), .border = true, .centred = true,
              .spokenName = "Espressione", .description = "L'espressione da calcolare",
              .speaksValue = true, .label = &Vista::Label2},
    Controllo{.name = "Label4", .kind = Kind::Label, .caption = "=",
              .left = 7440, .top = 0, .width = 615, .height = 780, .font = kTimes36,
              .text = rgb(0x0000C0), .background = rgb(0x80FFFF), .border = true, .centred = true,
              .spokenName = "Uguale",
              .description = "Il risultato va scritto nella casella a destra"},
    Controllo{.name = "txtAnswer", .kind = Kind::TextBox, .caption = "",
              .left = 8040, .top = 0, .width = 1575, .height = 780,
              .font = {"Arial", 27.75, true, false}, .background = rgb(0x80FFFF),
              .tooltip = "Inserisci  il risultato e  premi il tasto  Invio",
              .pointer = assets::kAnswerPointer,
              .spokenName = "Risultato", .description = "Scrivi il risultato e premi Invio",
              .box = &Vista::txtAnswer},
    Controllo{.name = "Image1", .kind = Kind::Image, .caption = "",
              .left = 1080, .top = 960, .width = 480, .height = 480,
              .tooltip = "Clicca sotto di me per impostare il Timer",
              .picture = assets::kStopwatchPng,
              .spokenName = "Cronometro", .description = "La partita dura quindici minuti"},
    Controllo{.name = "Label11", .kind = Kind::Label, .caption = "Tempo restante",
              .left = 120, .top = 1560, .width = 2895, .height = 375,
              .font = {"MS Sans Serif", 13.5, true, false}, .text = rgb(0xFF0000),
              .spokenName = "Tempo restante",
              .description = "Sotto, il tempo che resta per giocare"},
    Controllo{.name = "lblconto", .kind = Kind::Label, .caption = "00.15.00",
              .left = 480, .top = 2160, .width = 1575, .height = 495,
              .font = {"Arial Black", 12, true, false}, .text = rgb(0xFFFF00),
              .background = rgb(0x0000C0), .border = true,
              .spokenName = "Tempo restante",
              .description = "Ore, minuti e secondi che restano alla fine della partita",
              .speaksValue = true, .label = &Vista::lblconto},
    Controllo{.name = "lblTime", .kind = Kind::Label, .caption = "",
              .left = 8400, .top = 1800, .width = 90, .height = 300,
              .font = {"MS Sans Serif", 12, true, false}, .fits = true,
              .tooltip = "Clicca sotto di me per attivare il Timer",
              .spokenName = "Timer", .description = "Il tempo della partita"},
    Controllo{.name = "lblMessage", .kind = Kind::Label, .caption = "",
              .left = 4995, .top = 2280, .width = 15, .height = 75,
              .font = {"MS Sans Serif", 24, true, true}, .text = rgb(0xFF0000), .fits = true,
              .spokenName = "Esito", .description = "Il giudizio sull'ultima risposta",
              .speaksValue = true, .label = &Vista::lblMessage},
    Controllo{.name = "Label6", .kind = Kind::Label, .caption = "Risposte esatte",
              .left = 120, .top = 2880, .width = 2565, .height = 495, .font = kSans18,
              .text = rgb(0x00C000), .background = rgb(0xFFFF80), .border = true,
              .centred = true, .fits = true,
              .spokenName = "Risposte esatte",
              .description = "Sotto, il numero delle risposte esatte"},
    Controllo{.name = "Label3", .kind = Kind::Label, .caption = "Risposte totali",
              .left = 6960, .top = 2880, .width = 2460, .height = 495, .font = kSans18,
              .text = rgb(0x0000FF), .background = rgb(0x80FF80), .border = true, .fits = true,
              .spokenName = "Risposte totali",
              .description = "Sotto, il numero di tutte le risposte"},
    Controllo{.name = "lblScore", .kind = Kind::Label, .caption = "0",
              .left = 960, .top = 3600, .width = 555, .height = 885, .font = kTimes36,
              .background = rgb(0xFFFF00), .border = true, .centred = true, .fits = true,
              .tooltip = "Questo \u00E8 il tuo punteggio. Forza con il  record",
              .spokenName = "Risposte esatte",
              .description = "Il tuo punteggio: le risposte esatte",
              .speaksValue = true, .label = &Vista::lblScore},
    Controllo{.name = "lblScore2", .kind = Kind::Label, .caption = "0",
              .left = 8160, .top = 3600, .width = 555, .height = 885, .font = kTimes36,
              .text = rgb(0x0000FF), .background = rgb(0x00FF00), .border = true,
              .centred = true, .fits = true,
              .spokenName = "Risposte totali", .description = "Tutte le risposte che hai dato",
              .speaksValue = true, .label = &Vista::lblScore2},
    Controllo{.name = "Label1", .kind = Kind::Label, .caption = "Risposte errate",
              .left = 3720, .top = 3960, .width = 2520, .height = 495, .font = kSans18,
              .text = rgb(0xFF0000), .background = rgb(0xFF80FF), .border = true, .fits = true,
              .spokenName = "Risposte errate",
              .description = "Sotto, il numero delle risposte errate"},
    Controllo{.name = "lblScore1", .kind = Kind::Label, .caption = "0",
              .left = 4680, .top = 4680, .width = 540, .height = 885, .font = kTimes36,
              .text = rgb(0xFF0000), .background = rgb(0xFFC0C0), .border = true,
              .centred = true, .fits = true,
              .spokenName = "Risposte errate", .description = "Le risposte sbagliate",
              .speaksValue = true, .label = &Vista::lblScore1},
    Controllo{.name = "cmdNext", .kind = Kind::Button, .caption = "&Nuovo calcolo",
              .left = 360, .top = 4680, .width = 1815, .height = 1095, .font = kButtonFont,
              .background = rgb(0x80FF80), .tooltip = "Go",
              .pointer = assets::kNextPointer, .picture = assets::kNextPng,
              .spokenName = "Nuovo calcolo",
              .description = "Passa alla prossima espressione",
              .button = &Vista::cmdNext},
    Controllo{.name = "cmdExit1", .kind = Kind::Button, .caption = "E&xit",
              .left = 7440, .top = 4680, .width = 1815, .height = 1095, .font = kButtonFont,
              .background = rgb(0xFF8000),
              .tooltip = "Ti prego resta ancora, forse riuscirai a fare il record",
              .pointer = assets::kExitPointer, .picture = assets::kExitPng,
              .spokenName = "Esci",
              .description = "Termina la partita e registra il record",
              .button = &Vista::cmdExit1},
    Controllo{.name = "Label12", .kind = Kind::Label, .caption = "Il record  \u00E8 di ",
              .left = 240, .top = 6000, .width = 2295, .height = 375, .font = kSans18,
              .text = rgb(0xFFFFFF),
              .spokenName = "Il record \u00E8 di",
              .description = "Il miglior punteggio di tutte le partite"},
    Controllo{.name = "lblnome", .kind = Kind::Label, .caption = "nome",
              .left = 3240, .top = 6000, .width = 990, .height = 435,
              .text = rgb(0xE0E0E0), .fits = true,
              .spokenName = "Nome del record", .description = "Chi ha fatto il record",
              .speaksValue = true, .showsName = true, .label = &Vista::lblnome},
    Controllo{.name = "Label13", .kind = Kind::Label, .caption = "con punti",
              .left = 6120, .top = 6000, .width = 1455, .height = 435, .font = kSans18,
              .text = rgb(0xFFFFFF), .fits = true,
              .spokenName = "con punti", .description = "I punti del record"},
    Controllo{.name = "lblpunti", .kind = Kind::Label, .caption = "0",
              .left = 8280, .top = 6000, .width = 195, .height = 435, .font = kSans18,
              .text = rgb(0xFFFFFF), .fits = true,
              .spokenName = "Punti del record", .description = "Il punteggio del record",
              .speaksValue = true, .label = &Vista::lblpunti},
    Controllo{.name = "Label5", .kind = Kind::Label, .caption = "Sfidante",
              .left = 240, .top = 6480, .width = 1455, .height = 435,
              .text = rgb(0xFFFFFF), .fits = true,
              .spokenName = "Sfidante", .description = "Chi sta giocando"},
    Controllo{.name = "lblnome1", .kind = Kind::Label, .caption = "",
              .left = 2160, .top = 6480, .width = 105, .height = 360,
              .font = {"MS Sans Serif", 13.5, true, false}, .text = rgb(0xFFFF80), .fits = true,
              .spokenName = "Sfidante", .description = "Il tuo nome",
              .speaksValue = true, .showsName = true, .label = &Vista::lblnome1},
};
// clang-format on

} // namespace

// The span views the static array itself, so it stays valid for the whole run and nothing is
// copied. Its order is the order of the rows above, which the header makes both the layout order
// and the order a screen reader follows.
std::span<const Controllo> controlli() {
    return kControlli;
}

// The 22 names in the table are all different, so at most one row matches and the first match is
// the only one.
const Controllo& riga(const char* name) {
    for (const Controllo& c : kControlli) {
        // The names are compared by their characters, not by pointer, so a name built at run time
        // or taken from another literal still finds its row. `name` must not be null, since strcmp
        // is given it directly.
        if (std::strcmp(c.name, name) == 0)
            return c;
    }
    // With no match this returns a valid reference to the first row, Label2, instead of failing.
    // For example, riga("lblScore3") gives the expression's row, so a misspelt name shows up only
    // as the wrong position, font or colour.
    return kControlli.front();
}

} // namespace tabella
