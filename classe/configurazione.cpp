/*
 * Fills a Configurazione from the school's settings by looking up the service and the class
 * separately, so each may come from a different file; file records only where the service was
 * found.
 */
#include "classe/configurazione.h"

#include "cartella/sistema.h"

#include <utility>

namespace classe {

Configurazione leggiConfigurazione(std::optional<std::string_view> xdgConfigDirs) {
    Configurazione c;
    if (auto v = cartella::valoreDiSistema(kGruppo, kChiaveServizio, xdgConfigDirs)) {
        c.servizio = std::move(v->valore);
        c.file = std::move(v->file);
    }
    if (auto v = cartella::valoreDiSistema(kGruppo, kChiaveClasse, xdgConfigDirs))
        c.classe = std::move(v->valore);
    return c;
}

} // namespace classe
