// What the tests of the history share: a real SQLite file in a folder of each test's own,
// games to keep, raw SQL on the file, and whether the program has a mount namespace of its own
// for full and read-only disks (set by main() in test_storico.cpp; where it cannot have one,
// without root, those cases are skipped and say so).
#pragma once

#include "storico/apertura.h"
#include "storico/csv.h"
#include "storico/grafici.h"
#include "storico/invii.h"
#include "storico/letture.h"
#include "storico/nomefile.h"
#include "support/files.h"
#include "support/partite.h"
#include "support/smalldisk.h"
#include "support/sql.h"
#include "support/tempfolder.h"
#include "testo/utf8.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <sched.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace storico_test {

namespace fs = std::filesystem;
using storico::Esito;
using storico::Letture;
using storico::PartitaFinita;
using storico::TipoEsercizio;

// Set by main(): this program has a mount namespace of its own.
inline bool privateMounts = false;
inline std::string noMountsReason;

inline std::string bytesOf(const fs::path& file) {
    return support::readFile(file);
}

using support::sqlNumber;
using support::sqlRun;
using support::sqlText;

using support::partita;
using support::put;

// SQL that turns a file of this version back into one of `versione`, as that version made
// it: the columns and tables of the later versions dropped, and its number.
inline std::string allaVersione(int versione) {
    std::string sql;
    if (versione < 7)
        sql += "ALTER TABLE partite DROP COLUMN tappa; ALTER TABLE partite DROP COLUMN stelle;"
               " DROP TABLE stelle; DROP TABLE fatti;";
    if (versione < 6)
        sql += "ALTER TABLE risposte DROP COLUMN passaggi;";
    return sql + " PRAGMA user_version=" + std::to_string(versione) + ";";
}

// A game of `n` answers with long exercise texts, heavy enough to need disk room.
inline PartitaFinita heavyGame(const std::string& nome, int n) {
    PartitaFinita p = partita(nome, "2026-03-02 10:00:00", n, 0);
    for (int i = 0; i < n; ++i)
        p.risposte.push_back(
            {"7x{[4+3x2+(6+5)+(8-4)]+8}" + std::string(200, '0' + i % 10), 100, "100", true, 2.0});
    return p;
}

class StoricoTest : public support::TempFolderTest {
  protected:
    fs::path file() const { return folder() / "storico.sqlite"; }
    // The files in the folder other than the live history and its journals.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("storico.sqlite", 0) != 0)
                out.push_back(e.path());
        }
        return out;
    }
};

// True for a UUID of version 4 written as nuovoId() writes one.
inline bool looksLikeUuidV4(const std::string& id) {
    if (id.size() != 36)
        return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (id[i] == '-'))
            return false;
        if (!dash && !std::isxdigit(static_cast<unsigned char>(id[i])))
            return false;
        if (!dash && std::isupper(static_cast<unsigned char>(id[i])))
            return false;
    }
    return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
}

} // namespace storico_test
