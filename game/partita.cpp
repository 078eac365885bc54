/*
 * Implements the game rules declared in partita.h: window texts, 16-bit number conversions, the
 * answer-box key filter, the Countdown clock and the Partita state. Partita owns a Countdown and
 * the current exercise. finish resolves the exercise into risultato, and giudica compares the
 * typed answer with it, then updates the counters and captions. Counters saturate at the 16-bit
 * ends instead of wrapping. newGame replaces the whole object, so ImpostaTimer must follow to set
 * the clock.
 */
#include "game/partita.h"

#include "engine/engine.h"
#include "testo/numeri.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace game {

namespace {

constexpr std::int16_t kMax16 = std::numeric_limits<std::int16_t>::max();
constexpr std::int16_t kMin16 = std::numeric_limits<std::int16_t>::min();
// The longest game whose seconds fit secondiRestanti.
constexpr int kMaxDurata = kMax16 / 60;

// Used for the counters, so a counter at 32767 stays at 32767.
std::int16_t saturatingIncrement(std::int16_t value) {
    return value == kMax16 ? kMax16 : static_cast<std::int16_t>(value + 1);
}

std::int16_t saturatingDecrement(std::int16_t value) {
    return value == kMin16 ? kMin16 : static_cast<std::int16_t>(value - 1);
}

// Takes long long so callers can add 16-bit values without overflow before clamping.
std::int16_t clampTo16(long long value) {
    if (value > kMax16)
        return kMax16;
    if (value < kMin16)
        return kMin16;
    return static_cast<std::int16_t>(value);
}

// The "00" pattern: at least two digits, the minus sign in front of them.
std::string twoDigits(long long value) {
    // A negative value is padded after its sign, so -5 becomes "-05".
    if (value < 0)
        return "-" + twoDigits(-value);
    std::string digits = counterText(value);
    // Pads only to two digits, so 7 gives "07" and 123 stays "123".
    return digits.size() < 2 ? "0" + digits : digits;
}

} // namespace

std::string greeting(std::string_view name) {
    std::string text = " ";
    text += name;
    text += " vediamo se sei un vero campione  ";
    return text;
}

std::string goodbye(std::string_view shortDate) {
    std::string text = "Ciao a presto...Data ";
    text += shortDate;
    return text;
}

std::string recordNotSaved(std::string_view why) {
    std::string text = "Non sono riuscito a registrare il tuo record.\n";
    text += why;
    return text;
}

std::string MostraOra(std::int16_t secondiRestanti) {
    // 899 seconds give "Tempo restante 14:59"; a negative count shows as 00:00.
    const int left = secondiRestanti < 0 ? 0 : secondiRestanti;
    return "Tempo restante " + twoDigits(left / 60) + ":" + twoDigits(left % 60);
}

std::string windowCaption(bool minimised, std::int16_t secondiRestanti) {
    return minimised ? MostraOra(secondiRestanti) : std::string(kNormalCaption);
}

std::optional<std::int16_t> toInt16(double value) {
    // Comparisons against the range come first so that no conversion below can
    // be undefined; NaN fails both and lands here too.
    if (!(value > kMin16 - 1.0 && value < kMax16 + 1.0))
        return std::nullopt;
    const double below = std::floor(value);
    const double fraction = value - below;
    double nearest = below;
    // Halves go to the even neighbour: 2.5 stays 2 and 3.5 becomes 4; for -2.5 the floor is -3,
    // which is odd, so the result is -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        nearest = below + 1.0;
    // Needed even after the first check: 32767.6 passes it but rounds to 32768.
    if (nearest < kMin16 || nearest > kMax16)
        return std::nullopt;
    return static_cast<std::int16_t>(nearest);
}

std::int16_t risultatoFromText(std::string_view resolverText) {
    if (!engine::isNumber(resolverText))
        return 0;
    const double value = engine::readNumber(resolverText);
    if (const auto whole = toInt16(value))
        return *whole;
    return value < 0 ? kMin16 : kMax16;
}

std::string counterText(long long value) {
    return testo::numero(value);
}

std::string clockText(std::int16_t ore, std::int16_t minuti, float secondi) {
    // secondi always holds a whole number; any other value shows its nearest one.
    const std::int16_t wholeSeconds = toInt16(secondi).value_or(0);
    return twoDigits(ore) + ":" + twoDigits(minuti) + ":" + twoDigits(wholeSeconds);
}

std::string clockAtLoad(int durata) {
    // 75 minutes give "01.15.00"; 0 is raised to 1 and gives "00.01.00".
    const int minutes = std::clamp(durata, 1, kMaxDurata);
    return twoDigits(minutes / 60) + "." + twoDigits(minutes % 60) + ".00";
}

int filterKey(int KeyAscii) {
    const bool digit = KeyAscii >= '0' && KeyAscii <= '9';
    return digit || KeyAscii == kBackspace || KeyAscii == kEnter ? KeyAscii : 0;
}

bool answerFits(std::string_view txtAnswer) {
    return txtAnswer.size() <= kAnswerLength &&
           std::all_of(txtAnswer.begin(), txtAnswer.end(), [](char c) {
               // Backspace and Enter pass the key filter, but they are keys rather than characters
               // the box may hold, so they are rejected here.
               return c != kBackspace && c != kEnter &&
                      filterKey(static_cast<unsigned char>(c)) != 0;
           });
}

Countdown::Countdown(int durata)
    : durata_(std::clamp(durata, 1, kMaxDurata)), ore_(static_cast<std::int16_t>(durata_ / 60)),
      minuti_(static_cast<std::int16_t>(durata_ % 60)),
      secondiRestanti_(static_cast<std::int16_t>(durata_ * 60)), lblconto_(clockAtLoad(durata_)),
      senzaLimite_(durata == kSenzaLimite) {
    if (senzaLimite_)
        lblconto_ = kClockSenzaLimite;
}

// durata_ and senzaLimite_ keep their defaults here; ImpostaTimer restores durata_ itself.
Countdown::Countdown(std::int16_t ore, std::int16_t minuti, float secondi)
    : ore_(ore), minuti_(minuti), secondi_(secondi),
      secondiRestanti_(clampTo16(3600LL * ore + 60LL * minuti + toInt16(secondi).value_or(0))),
      lblconto_(clockText(ore, minuti, secondi)) {}

// Rebuilds the clock from the stored length. For 75 minutes it is 01:15:00 with 4500 seconds left.
void Countdown::ImpostaTimer() {
    if (senzaLimite_)
        return;
    const int durata = durata_;
    *this = Countdown(static_cast<std::int16_t>(durata / 60),
                      static_cast<std::int16_t>(durata % 60), 0.0F);
    // Restored because the three-argument constructor leaves durata_ at kDurataStandard.
    durata_ = durata;
}

TickResult Countdown::tick() {
    if (senzaLimite_)
        return TickResult::Counted;
    // The end is read from the clock text, as the player sees it.
    if (lblconto_ == kClockEnd)
        return TickResult::Leave;
    // Borrowing sets secondi to 60 so the decrement below leaves 59: 00:15:00 becomes 00:14:59.
    if (secondi_ == 0.0F) {
        if (minuti_ > 0) {
            --minuti_;
            secondi_ = 60.0F;
        } else if (ore_ > 0) {
            --ore_;
            minuti_ = 59;
            secondi_ = 60.0F;
        } else {
            minuti_ = 0;
            ore_ = 0;
        }
    }
    secondi_ -= 1.0F;
    secondiRestanti_ = saturatingDecrement(secondiRestanti_);
    lblconto_ = clockText(ore_, minuti_, secondi_);
    return TickResult::Counted;
}

// impostazioni_ is declared before countdown_, so the clock is built from the already validated
// durata.
Partita::Partita(const Impostazioni& impostazioni)
    : impostazioni_(valide(impostazioni)), countdown_(impostazioni_.durata) {}

// Reassignment resets the counters, captions, exercise and focus together, and the clock returns
// to its load state.
void Partita::newGame() {
    *this = Partita{impostazioni_};
}

void Partita::newGame(const Impostazioni& impostazioni) {
    *this = Partita{impostazioni};
}

void Partita::newCalculation(generator::RandomSource& random, int secondsSinceMidnight) {
    finish(generator::makeExercise(random, secondsSinceMidnight, impostazioni_.livello));
}

void Partita::finish(generator::Exercise exercise) {
    lblMessage_.clear();
    // TxtExpr is resolved before the exercise is moved into exercise_.
    risultato_ = risultatoFromText(engine::risolvi(exercise.TxtExpr));
    exercise_ = std::move(exercise);
    cmdNextEnabled_ = false;
    focus_ = Focus::txtAnswer;
}

EnterAction Partita::enterAction() const {
    return cmdNextEnabled_ ? EnterAction::NewCalculation : EnterAction::Judge;
}

Verdict Partita::giudica(std::string_view txtAnswer, generator::RandomSource& random) {
    // An answer beyond 16 bits (pasted, with an exponent) cannot equal risultato.
    const auto answer = toInt16(engine::leadingNumber(txtAnswer));
    Verdict verdict;
    verdict.correct = answer.has_value() && *answer == risultato_;
    if (verdict.correct)
        esatte_ = saturatingIncrement(esatte_);
    else
        errate_ = saturatingIncrement(errate_);

    // The draw is made before the sounds setting is checked, so every judgement takes one value
    // from the source.
    const bool firstSound = random.next() < 0.5F;
    if (!impostazioni_.suoni)
        verdict.sound = {};
    else if (verdict.correct)
        verdict.sound = firstSound ? kSuoni[0] : kSuoni[1];
    else
        verdict.sound = firstSound ? kSuoni[2] : kSuoni[3];
    if (verdict.correct) {
        lblMessage_ = kCorrect;
    } else {
        lblMessage_ = std::string(kWrongPrefix) + counterText(risultato_);
        // lblScore1 changes only on a wrong answer, while lblScore and lblScore2 change on every
        // judgement.
        lblScore1_ = counterText(errate_);
    }
    lblScore_ = counterText(esatte_);
    // The sum is taken in long long and then clamped, so 32767 right answers and one wrong one
    // still show 32767.
    lblScore2_ = counterText(clampTo16(static_cast<long long>(esatte_) + errate_));

    cmdNextEnabled_ = true;
    focus_ = Focus::cmdNext;
    return verdict;
}

std::string Partita::windowCaption(bool minimised) const {
    return game::windowCaption(minimised, countdown_.secondiRestanti());
}

} // namespace game
