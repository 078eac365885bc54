/*
 * Helpers for the history's rows that touch no database. They map exercise kinds to names and
 * bits, join and split lines of working with '\n', make a random version-4 UUID, and read the host
 * name.
 */
#include "storico/righe.h"

#include <array>
#include <cstdint>
#include <random>
#include <unistd.h>

namespace storico {

std::string_view nomeTipo(TipoEsercizio tipo) {
    // In the order of the kinds.
    constexpr std::array<std::string_view, kTipi.size()> kNomi{"( )", "[ ]", "{ }", "x", ":"};
    const auto i = static_cast<std::size_t>(tipo);
    // A value outside the enum gives "".
    return i < kNomi.size() ? kNomi[i] : std::string_view{};
}

unsigned tipiEsercizio(std::string_view mostrato) {
    unsigned tipi = 0;
    // Each kind found sets its bit: "(3+[2x4])" sets bits 0, 1 and 3, giving 11.
    const auto mark = [&](char c, TipoEsercizio tipo) {
        if (mostrato.find(c) != std::string_view::npos)
            tipi |= 1u << static_cast<unsigned>(tipo);
    };
    mark('(', TipoEsercizio::Tonde);
    mark('[', TipoEsercizio::Quadre);
    mark('{', TipoEsercizio::Graffe);
    mark('x', TipoEsercizio::Per);
    mark(':', TipoEsercizio::Diviso);
    return tipi;
}

std::string righeUnite(const std::vector<std::string>& righe) {
    std::string out;
    for (const std::string& riga : righe) {
        if (!out.empty())
            out += '\n';
        out += riga;
    }
    return out;
}

std::vector<std::string> righeDivise(std::string_view testo) {
    std::vector<std::string> out;
    // An empty text gives no lines, so {} and {""} both join to "" and split back to {}.
    if (testo.empty())
        return out;
    for (std::size_t at = 0;;) {
        const std::size_t end = testo.find('\n', at);
        out.emplace_back(testo.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos)
            return out;
        at = end + 1;
    }
}

std::string nuovoId() {
    // One source per thread: a random_device is not meant to be shared between threads.
    thread_local std::random_device source;
    std::array<unsigned char, 16> bytes{};
    // Each 32-bit draw fills four bytes, lowest byte first.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t v = source();
        for (std::size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<unsigned char>(v >> (8 * j));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups of 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0xF];
    }
    return out;
}

std::string nomeComputer() {
    char name[256] = {};
    // Passing one byte less than the zeroed buffer keeps a final zero even when the name is cut.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace storico
