// The working of an exercise, line by line, as a teacher writes it on the board.
//
// A line is a flat list of pieces: opening brackets, closing brackets and runs of text. A
// group that holds no other group is an opening bracket whose next bracket piece closes, so
// each step is one pass over the list, without recursion: nesting costs no stack.
//
// Every reduction is the one Eval makes, on the same tokens, with the value written as Eval
// writes it and read back as Eval reads it; and a group that comes down to one number is
// spliced in exactly as risolvi splices it. So each line has the value of the exercise.
#include "engine/engine.h"
#include "engine/forma.h"

#include <cmath>
#include <optional>

namespace engine {
namespace {

// Past this many bytes of working (only nesting thousands deep comes near it) the working
// jumps to the value, instead of writing a line for every level.
constexpr std::size_t kMaxWorkingBytes = std::size_t{1} << 22;

bool isMultiplicative(std::string_view t) {
    return t.size() == 1 && moltiplicativo(t.front());
}

bool isAdditive(std::string_view t) {
    return t == "+" || t == "-";
}

enum class Parte { Testo, Apre, Chiude };

struct Pezzo {
    Parte tipo = Parte::Testo;
    std::string testo;
    char parentesi = 0; // the group it lies in, or that it opens or closes
    bool nuovo = false; // written by the step that made this line
};

struct Token {
    std::string testo;
    bool nuovo = false;
};

using Tokens = std::vector<Token>;

// The tokens of a bracket-free text as Eval makes them: signs alone, runs of digits and
// points, and a "-" that follows no number merged with what follows it.
std::optional<Tokens> tokenize(std::string_view text) {
    Tokens raw;
    bool startNew = true;
    for (char c : text) {
        if (segno(c)) {
            raw.push_back({std::string(1, c)});
            startNew = true;
        } else if (cifra(c) || c == '.') {
            if (startNew)
                raw.emplace_back();
            raw.back().testo += c;
            startNew = false;
        } else {
            return std::nullopt;
        }
    }
    Tokens merged;
    for (std::size_t j = 0; j < raw.size(); ++j) {
        const bool afterNumber = !merged.empty() && isNumber(merged.back().testo);
        if (raw[j].testo == "-" && !afterNumber && j + 1 < raw.size()) {
            merged.push_back({"-" + raw[j + 1].testo});
            ++j;
        } else {
            merged.push_back(std::move(raw[j]));
        }
    }
    return merged;
}

// Reduces, left to right, every number-sign-number of one level, as Eval does. Fails where
// Eval would give a message, and where a value needs the scientific notation: its "E" is no
// sign of the shown form, so a line holding it could not be read back.
EsitoPasso reduceLevel(Tokens& tokens, bool multiplicative) {
    EsitoPasso esito = EsitoPasso::Nessuno;
    std::size_t n = 0;
    for (std::size_t read = 0; read < tokens.size(); ++read) {
        if (read != n)
            tokens[n] = std::move(tokens[read]);
        ++n;
        if (n < 3)
            continue;
        const std::string& sign = tokens[n - 2].testo;
        const bool matches = multiplicative ? isMultiplicative(sign) : isAdditive(sign);
        if (!matches || !isNumber(tokens[n - 1].testo) || !isNumber(tokens[n - 3].testo))
            continue;
        const double left = readNumber(tokens[n - 3].testo);
        const double right = readNumber(tokens[n - 1].testo);
        double value = 0;
        if (sign == "x" || sign == "*") {
            value = left * right;
        } else if (sign == ":" || sign == "/") {
            if (right == 0)
                return EsitoPasso::Fallito;
            value = left / right;
        } else {
            value = sign == "+" ? left + right : left - right;
        }
        if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(value))
            return EsitoPasso::Fallito;
        std::string text = numberText(value);
        if (text.find('E') != std::string::npos)
            return EsitoPasso::Fallito;
        n -= 2;
        tokens[n - 1] = {std::move(text), true};
        esito = EsitoPasso::Fatto;
    }
    tokens.resize(n);
    return esito;
}

// One step of a bracket-free level: its products and quotients if it has any, else its sums
// and differences.
EsitoPasso stepLevel(Tokens& tokens) {
    const EsitoPasso products = reduceLevel(tokens, true);
    if (products != EsitoPasso::Nessuno)
        return products;
    return reduceLevel(tokens, false);
}

bool isSingle(const Tokens& tokens) {
    return tokens.empty() || (tokens.size() == 1 && isNumber(tokens.front().testo));
}

void appendTokens(std::vector<Pezzo>& out, Tokens& tokens, char parentesi) {
    for (Token& token : tokens)
        out.push_back({Parte::Testo, std::move(token.testo), parentesi, token.nuovo});
}

std::string textBetween(const std::vector<Pezzo>& pieces, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text += pieces[i].testo;
    return text;
}

// The next line: every innermost group takes one step, and loses its brackets when it
// comes down to one number; with no group left, the top level takes one step.
EsitoPasso nextLine(std::vector<Pezzo>& pieces) {
    std::vector<Pezzo> out;
    out.reserve(pieces.size());
    bool anyGroup = false;
    for (std::size_t i = 0; i < pieces.size();) {
        if (pieces[i].tipo != Parte::Apre) {
            out.push_back(std::move(pieces[i++]));
            continue;
        }
        anyGroup = true;
        std::size_t j = i + 1;
        while (j < pieces.size() && pieces[j].tipo == Parte::Testo)
            ++j;
        if (j == pieces.size() || pieces[j].tipo != Parte::Chiude) {
            out.push_back(std::move(pieces[i++]));
            continue;
        }
        std::optional<Tokens> tokens = tokenize(textBetween(pieces, i + 1, j));
        if (!tokens)
            return EsitoPasso::Fallito;
        const char kind = pieces[i].parentesi;
        const EsitoPasso esito = stepLevel(*tokens);
        if (esito == EsitoPasso::Fallito)
            return esito;
        if (isSingle(*tokens)) {
            // Spliced as risolvi splices it: no sign added, whatever stands either side.
            out.push_back({Parte::Testo, tokens->empty() ? std::string() : tokens->front().testo,
                           kind, true});
        } else if (esito == EsitoPasso::Nessuno) {
            return EsitoPasso::Fallito;
        } else {
            out.push_back(std::move(pieces[i]));
            appendTokens(out, *tokens, kind);
            out.push_back(std::move(pieces[j]));
        }
        i = j + 1;
    }
    if (anyGroup) {
        pieces = std::move(out);
        return EsitoPasso::Fatto;
    }
    std::optional<Tokens> tokens = tokenize(textBetween(out, 0, out.size()));
    if (!tokens)
        return EsitoPasso::Fallito;
    const EsitoPasso esito = stepLevel(*tokens);
    if (esito == EsitoPasso::Fatto) {
        pieces.clear();
        appendTokens(pieces, *tokens, 0);
    } else {
        pieces = std::move(out);
    }
    return esito;
}

Passaggio render(const std::vector<Pezzo>& pieces) {
    Passaggio line;
    for (const Pezzo& piece : pieces) {
        if (piece.nuovo && !piece.testo.empty()) {
            Tratto* last = line.tratti.empty() ? nullptr : &line.tratti.back();
            if (last && last->inizio + last->lunghezza == line.testo.size() &&
                last->parentesi == piece.parentesi) {
                last->lunghezza += piece.testo.size();
            } else {
                line.tratti.push_back({line.testo.size(), piece.testo.size(), piece.parentesi});
            }
        }
        line.testo += piece.testo;
    }
    return line;
}

// The pieces of the shown text, without the characters risolvi drops; brackets pair by
// nesting, whatever their shapes, as they do once made computable.
std::vector<Pezzo> parse(std::string_view esercizio) {
    using T = PezzoMostrato::Tipo;
    std::vector<Pezzo> pieces;
    std::vector<char> open;
    for (const PezzoMostrato& p : pezziMostrati(esercizio)) {
        const char c = p.testo.front();
        if (p.tipo == T::Apre) {
            pieces.push_back({Parte::Apre, std::string(1, c), c, false});
            open.push_back(c);
        } else if (p.tipo == T::Chiude) {
            const char kind = open.empty() ? c : open.back();
            if (!open.empty())
                open.pop_back();
            pieces.push_back({Parte::Chiude, std::string(1, c), kind, false});
        } else if (p.tipo == T::Numero || p.tipo == T::Segno) {
            if (pieces.empty() || pieces.back().tipo != Parte::Testo)
                pieces.push_back({Parte::Testo, {}, open.empty() ? '\0' : open.back(), false});
            pieces.back().testo += p.testo;
        }
    }
    return pieces;
}

} // namespace

std::string formaCalcolabile(std::string_view mostrata) {
    std::string out(mostrata);
    for (char& c : out) {
        if (c == 'x')
            c = '*';
        else if (c == ':')
            c = '/';
        else if (c == '[' || c == '{')
            c = '(';
        else if (c == ']' || c == '}')
            c = ')';
    }
    return out;
}

std::vector<Passaggio> passaggiDettaglio(std::string_view esercizio) {
    std::string valore = risolvi(formaCalcolabile(esercizio));
    if (!isNumber(valore))
        return {{std::move(valore), {}}};

    std::vector<Passaggio> lines{{std::string(esercizio), {}}};
    std::size_t written = esercizio.size();
    std::vector<Pezzo> pieces = parse(esercizio);
    for (;;) {
        for (Pezzo& piece : pieces)
            piece.nuovo = false;
        if (nextLine(pieces) != EsitoPasso::Fatto)
            break;
        Passaggio line = render(pieces);
        written += line.testo.size();
        if (written > kMaxWorkingBytes)
            break;
        if (line.testo != lines.back().testo)
            lines.push_back(std::move(line));
    }
    // Reached only by the value itself, unless the working had to stop short.
    if (lines.back().testo != valore) {
        const std::size_t length = valore.size();
        lines.push_back({std::move(valore), {{0, length, 0}}});
    }
    return lines;
}

std::vector<std::string> passaggi(std::string_view esercizio) {
    std::vector<std::string> lines;
    for (Passaggio& line : passaggiDettaglio(esercizio))
        lines.push_back(std::move(line.testo));
    return lines;
}

} // namespace engine
