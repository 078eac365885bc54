#include "cartella/sistema.h"

#include "cartella/lettura.h"
#include "testo/nome.h"
#include "testo/utf8.h"

#include <cstdlib>
#include <utility>

namespace cartella {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A key or group name as QSettings writes it: "%XX" and "%UXXXX" stand for characters.
std::string unescapedKey(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else if (s[i] == '%' && i + 5 < s.size() && s[i + 1] == 'U') {
            unsigned long cp = 0;
            bool ok = true;
            for (std::size_t j = 2; j < 6; ++j) {
                const int d = hexDigit(s[i + j]);
                ok = ok && d >= 0;
                cp = cp * 16 + static_cast<unsigned long>(d < 0 ? 0 : d);
            }
            if (!ok) {
                out += s[i];
                continue;
            }
            testo::append(out, static_cast<char32_t>(cp));
            i += 5;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A value as QSettings reads it: blanks outside quotes at the ends dropped, quotes removed,
// backslash escapes decoded, ";" outside quotes ending it. Nothing for a list (a "," outside
// quotes), which QSettings would not read as one text.
std::optional<std::string> unescapedValue(std::string_view s) {
    std::string out;
    std::size_t kept = 0; // the length of `out` up to its last character that was not a blank
    bool quoted = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            quoted = !quoted;
            kept = out.size();
            continue;
        }
        if (!quoted && c == ';')
            break;
        if (!quoted && c == ',')
            return std::nullopt;
        if (c == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'v':
                out += '\v';
                break;
            case 'x': {
                unsigned long cp = 0;
                while (i + 1 < s.size() && hexDigit(s[i + 1]) >= 0)
                    cp = cp * 16 + static_cast<unsigned long>(hexDigit(s[++i]));
                testo::append(out, static_cast<char32_t>(cp));
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned long cp = static_cast<unsigned long>(e - '0');
                    while (i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7')
                        cp = cp * 8 + static_cast<unsigned long>(s[++i] - '0');
                    testo::append(out, static_cast<char32_t>(cp));
                } else {
                    out += e; // \\, \", \', \? and any other: the character itself
                }
            }
            kept = out.size();
            continue;
        }
        if (!quoted && isBlank(c)) {
            if (!out.empty())
                out += c;
            continue;
        }
        out += c;
        kept = out.size();
    }
    out.resize(kept);
    return out;
}

// The text of a settings file; nothing when it is missing, no regular file or unreadable.
// Read at every start of the game: with no C++ stream, and never held up by a FIFO.
std::optional<std::string> fileText(const std::string& path) {
    constexpr std::size_t kMassimo = 1 << 20; // far beyond any settings file
    cartella::Letti letti = cartella::leggiFile(path, kMassimo);
    if (letti.err != 0)
        return std::nullopt;
    return std::move(letti.bytes);
}

} // namespace

std::optional<std::string> valoreIni(std::string_view testo, std::string_view gruppo,
                                     std::string_view chiave) {
    std::optional<std::string> found;
    std::string group = "General";
    std::size_t at = 0;
    while (at <= testo.size()) {
        std::size_t end = testo.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = testo.size();
        const std::string_view line = testo::senzaSpaziAiLati(testo.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            group = unescapedKey(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || group != gruppo)
            continue;
        if (unescapedKey(testo::senzaSpaziAiLati(line.substr(0, equals))) != chiave)
            continue;
        // As QSettings: a key written twice in a group keeps its last value.
        found = unescapedValue(testo::senzaSpaziAiLati(line.substr(equals + 1)));
    }
    return found;
}

std::vector<std::string> fileDiSistema(std::optional<std::string_view> xdgConfigDirs) {
    std::string_view dirs;
    if (xdgConfigDirs) {
        dirs = *xdgConfigDirs;
    } else if (const char* env = std::getenv("XDG_CONFIG_DIRS")) {
        dirs = env;
    }
    std::vector<std::string> out;
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // The XDG rules ignore a relative folder.
        if (dir.empty() || dir.front() != '/')
            continue;
        std::string path(dir);
        if (path.back() != '/')
            path += '/';
        out.push_back(path + "quorvani/quorvani.conf");
    }
    if (out.empty())
        out.push_back("/etc/xdg/quorvani/quorvani.conf");
    return out;
}

std::optional<ValoreDiSistema> valoreDiSistema(std::string_view gruppo, std::string_view chiave,
                                               std::optional<std::string_view> xdgConfigDirs) {
    for (const std::string& file : fileDiSistema(xdgConfigDirs)) {
        const std::optional<std::string> text = fileText(file);
        if (!text)
            continue;
        if (std::optional<std::string> v = valoreIni(*text, gruppo, chiave))
            return ValoreDiSistema{std::string(testo::senzaSpaziAiLati(*v)), file};
    }
    return std::nullopt;
}

} // namespace cartella
