// The class server the classe tests share: started once per test program, with the database
// quorvani prepared and the two logins a school makes (see the README), one for the PCs and
// one for the teacher; services for libpq in a pg_service.conf of the server's folder.
#pragma once

#include "classe/connessione.h"
#include "classe/server.h"
#include "support/serverpg.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>

namespace support {

inline constexpr const char* kPcPassword = "pc-della-classe";
inline constexpr const char* kMaestraPassword = "maestra-della-classe";

// Starts the server into `own`, its service file named in PGSERVICEFILE; 0 when ready, else
// the status the test program ends with (kSaltato without the server programs), having said
// why.
inline int avviaServerDellaClasse(std::unique_ptr<ServerPg>& own, std::string& serviceFile) {
    if (cartellaServerPg().empty()) {
        std::cout << "SALTATO: i programmi del server PostgreSQL 15 non ci sono (pacchetto "
                     "postgresql-15, in /usr/lib/postgresql/15/bin; QUORVANI_PG_BINDIR ne "
                     "indica altri)\n";
        return kSaltato;
    }
    std::string why;
    own = ServerPg::avvia(why);
    if (!own) {
        std::cerr << "Il server PostgreSQL del test non è partito: " << why << '\n';
        return 1;
    }
    serviceFile = own->radice() + "/pg_service.conf";
    ::setenv("PGSERVICEFILE", serviceFile.c_str(), 1);
    // libpq reads no password file nor any PG* variable of the machine's.
    for (const char* v : {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE", "PGPASSWORD", "PGSERVICE"})
        ::unsetenv(v);
    ::setenv("PGPASSFILE", "/dev/null", 1);
    {
        std::ofstream out(serviceFile);
        out << own->servizio("admin-postgres", "postgres", ServerPg::kSuperutente,
                             ServerPg::kPassword)
            << own->servizio("admin-quorvani", "quorvani", ServerPg::kSuperutente,
                             ServerPg::kPassword)
            << own->servizio("pc-quorvani", "quorvani", "pc_classe", kPcPassword)
            << own->servizio("maestra-quorvani", "quorvani", "maestra", kMaestraPassword);
    }
    // The group roles come with the first prepara, the logins after them.
    classe::Connessione c = classe::Connessione::apri("admin-postgres");
    const bool made = c.esegui("CREATE DATABASE quorvani") &&
                      [] {
                          classe::Connessione q = classe::Connessione::apri("admin-quorvani");
                          return !classe::prepara(q);
                      }() &&
                      c.esegui(std::string("CREATE ROLE pc_classe LOGIN PASSWORD '") + kPcPassword +
                               "' IN ROLE quorvani_gioco") &&
                      c.esegui(std::string("CREATE ROLE maestra LOGIN PASSWORD '") +
                               kMaestraPassword + "' IN ROLE quorvani_insegnante");
    if (!made) {
        std::cerr << "Impossibile preparare il server del test: " << c.errore().dettaglio << '\n'
                  << own->log();
        return 1;
    }
    return 0;
}

// A classe test program's main: the tests run by `corri` over a server started for them,
// `server` pointing at it meanwhile; listing the tests starts nothing.
template <class Corri>
int conServerDellaClasse(int& argc, char** argv, ServerPg*& server, std::string& serviceFile,
                         Corri corri) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    std::unique_ptr<ServerPg> own;
    if (const int status = avviaServerDellaClasse(own, serviceFile); status != 0)
        return status;
    server = own.get();
    const int status = corri();
    server = nullptr;
    return status;
}

} // namespace support
