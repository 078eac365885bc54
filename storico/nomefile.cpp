#include "storico/nomefile.h"

#include "testo/utf8.h"

#include <vector>

namespace storico {

namespace {

// Characters that reach no file name: controls, those that change the direction of the text
// around them (a name could show "vsc.exe" for "exe.csv"), the invisible ones that make two
// names look alike, and the separators of lines and paragraphs.
bool scartato(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    switch (c) {
    case 0x00AD: // soft hyphen
    case 0x061C: // Arabic letter mark
    case 0x180E: // Mongolian vowel separator
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0xFEFF: // byte order mark, zero-width no-break space
        return true;
    default:
        break;
    }
    return (c >= 0x200B && c <= 0x200F) || // zero-width spaces, joiners, direction marks
           (c >= 0x202A && c <= 0x202E) || // direction embeddings and overrides
           (c >= 0x2060 && c <= 0x206F);   // word joiner, invisible operators, isolates
}

// Signs that a file system refuses or reads as a path: '/' everywhere, the others on the
// FAT and NTFS disks of school computers.
bool vietato(char32_t c) {
    switch (c) {
    case U'/':
    case U'\\':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
        return true;
    default:
        return false;
    }
}

bool spazio(char32_t c) {
    return c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace

std::string nomeFileSicuro(std::string_view nome, std::string_view estensione,
                           std::size_t massimo) {
    // The characters kept, one blank for every run of blanks.
    std::vector<char32_t> kept;
    for (std::size_t at = 0; at < nome.size();) {
        const testo::CodePoint cp = testo::decode(nome, at);
        at = testo::next(nome, at);
        if (cp.length == 0 || scartato(cp.value))
            continue;
        const char32_t c = vietato(cp.value) ? U'-' : spazio(cp.value) ? U' ' : cp.value;
        if (c == U' ' && (kept.empty() || kept.back() == U' '))
            continue;
        kept.push_back(c);
    }
    // A leading '.' hides the file and a leading '-' reads as an option on a command line.
    std::size_t from = 0;
    while (from < kept.size() && (kept[from] == U'.' || kept[from] == U'-' || kept[from] == U' '))
        ++from;
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(from));

    std::size_t room = 0;
    for (std::size_t at = 0; at < estensione.size(); at = testo::next(estensione, at))
        ++room;
    room = massimo > room ? massimo - room : 0;
    if (kept.size() > room)
        kept.resize(room);
    // Windows drops a '.' or blank at the end of a name; nobody sees one.
    while (!kept.empty() && (kept.back() == U'.' || kept.back() == U' '))
        kept.pop_back();

    std::string out;
    for (const char32_t c : kept)
        testo::append(out, c);
    if (out.empty())
        out = "partite";
    out += estensione;
    return out;
}

} // namespace storico
