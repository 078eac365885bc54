// A line of working changed as a slip in its last step changes it, for the tests and the
// benchmark of the line check.
#pragma once

#include <string>

namespace support {

// `riga` with its last number one more.
inline std::string unoInPiu(const std::string& riga) {
    std::size_t fine = riga.size();
    while (fine > 0 && (riga[fine - 1] < '0' || riga[fine - 1] > '9'))
        --fine;
    std::size_t inizio = fine;
    while (inizio > 0 && riga[inizio - 1] >= '0' && riga[inizio - 1] <= '9')
        --inizio;
    const long numero = std::stol(riga.substr(inizio, fine - inizio));
    return riga.substr(0, inizio) + std::to_string(numero + 1) + riga.substr(fine);
}

} // namespace support
