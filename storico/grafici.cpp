#include "storico/grafici.h"

#include <algorithm>
#include <cmath>

namespace storico {

Scala scalaIntera(double valore, int intervalli) {
    intervalli = std::max(1, intervalli);
    const double top = std::max(1.0, std::ceil(valore));
    for (long long power = 1;; power *= 10) {
        for (const long long factor : {1, 2, 5}) {
            const long long step = factor * power;
            const long long steps = static_cast<long long>(std::ceil(top / step));
            if (steps <= intervalli)
                return {static_cast<int>(std::max(1LL, steps) * step), static_cast<int>(step)};
        }
    }
}

Scala scalaAffiancata(double valore, int intervalli) {
    intervalli = std::max(1, intervalli);
    const double top = std::max(1.0, std::ceil(valore));
    static constexpr int kPassi[] = {1, 2, 5, 10, 15, 20, 30, 60};
    for (const int step : kPassi)
        if (static_cast<double>(step) * intervalli >= top)
            return {step * intervalli, step};
    const int hours = static_cast<int>(std::ceil(top / (60.0 * intervalli)));
    return {60 * hours * intervalli, 60 * hours};
}

double quotaEsatte(int esatte, int errate) {
    const int totale = esatte + errate;
    return totale > 0 ? 100.0 * esatte / totale : 0.0;
}

std::vector<SerieTabellone> perTabellone(const std::vector<PuntoAndamento>& partite) {
    std::vector<SerieTabellone> out;
    for (const PuntoAndamento& p : partite) {
        auto it = std::find_if(out.begin(), out.end(), [&](const SerieTabellone& s) {
            return s.durataMinuti == p.durataMinuti && s.livello == p.livello;
        });
        if (it == out.end())
            it = out.insert(out.end(), SerieTabellone{p.durataMinuti, p.livello, {}});
        it->partite.push_back(p);
    }
    return out;
}

} // namespace storico
