// The class server under a class's load, on a PostgreSQL 15 server of its own in a temporary
// folder (durable: every commit synced, as a real server): 30 PCs, each with 100 finished
// games of 40 answers in its history, all sending at once; then the class board read over the
// 30 children's 3,000 games. Prints games per second, the worst single game's send, and the
// board's query time. Skipped, saying so, without the server programs.
#include "classe/configurazione.h"
#include "classe/connessione.h"
#include "classe/server.h"
#include "storico/invii.h"
#include "storico/letture.h"
#include "support/serverpg.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Thirty PCs, each run on a thread of its own in both the filling and the sending, and one child
// per PC on the class board.
constexpr int kSenders = 30;
constexpr int kGames = 100;
constexpr int kAnswers = 40;
constexpr int kBoardRuns = 50;

// Fractional milliseconds, so sub-millisecond query times keep their digits.
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The vector is taken by value, so sorting leaves the caller's order alone; with an even count it
// takes the upper middle, e.g. 30 senders give index 15, the 16th fastest, and an empty vector
// gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One PC's history: a child's 100 games of 40 answers over a school year.
bool fillHistory(const std::string& dir, int child) {
    storico::Letture s = storico::Letture::apri(dir);
    // Seeded with the child's index, so every run writes the same histories while each child's
    // differ from the others'.
    std::mt19937 random(static_cast<unsigned>(child));
    char name[32];
    std::snprintf(name, sizeof name, "Bambino %02d", child + 1);
    char pc[32];
    std::snprintf(pc, sizeof pc, "aula-%02d", child + 1);
    for (int g = 0; g < kGames; ++g) {
        storico::PartitaFinita p;
        p.nome = name;
        p.pc = pc;
        // One game a day from a fixed base instant, each child a minute after the one before, e.g.
        // child 2's fourth game sits at the base plus 3 days and 120 seconds.
        p.fine = storico::istante(1772445600 + g * 86400 + child * 60);
        // Modulo 41, so a game may have anywhere from 0 to all 40 answers right.
        p.esatte = static_cast<int>(random() % (kAnswers + 1));
        p.errate = kAnswers - p.esatte;
        p.totale = kAnswers;
        // Every length and level a teacher may choose, the standard game most of all.
        p.durataMinuti = std::array<int, 5>{5, 10, 15, 15, 20}[random() % 5];
        p.livello = 1 + static_cast<int>(random() % 3);
        p.secondi = p.durataMinuti * 60.0;
        for (int a = 0; a < kAnswers; ++a) {
            // The first `esatte` answers are right and the rest wrong, so the counts always agree
            // with the answers.
            const bool right = a < p.esatte;
            // A wrong answer is always "230", which differs from every expected value 231+a.
            p.risposte.push_back({"7x{[4+3x2+(6+" + std::to_string(a) + ")+(8-4)]+8}", 231 + a,
                                  right ? std::to_string(231 + a) : "230", right, 3.25});
        }
        // The first game that cannot be recorded stops this child's history and fails the whole
        // fill.
        if (!s.registra(p).ok)
            return false;
    }
    return true;
}

} // namespace

int main() {
    // Without the server programs the run reports a skip and exits 0.
    if (support::cartellaServerPg().empty()) {
        std::printf("class server: skipped, the PostgreSQL 15 server programs are missing\n");
        return 0;
    }
    std::string why;
    auto server = support::ServerPg::avvia(why, true);
    if (!server) {
        std::fprintf(stderr, "class server: the server did not start: %s\n", why.c_str());
        return 1;
    }
    // Three services for the connections below: admin makes the database, prepara sets it up, and
    // pc logs in as the role created further down.
    const std::string services = server->radice() + "/pg_service.conf";
    {
        std::ofstream out(services);
        out << server->servizio("admin", "postgres", support::ServerPg::kSuperutente,
                                support::ServerPg::kPassword)
            << server->servizio("prepara", "quorvani", support::ServerPg::kSuperutente,
                                support::ServerPg::kPassword)
            << server->servizio("pc", "quorvani", "pc_classe", "pc");
    }
    ::setenv("PGSERVICEFILE", services.c_str(), 1);
    ::setenv("PGPASSFILE", "/dev/null", 1);
    {
        classe::Connessione admin = classe::Connessione::apri("admin");
        // The database has to exist before the prepara connection opens it.
        if (!admin.esegui("CREATE DATABASE quorvani")) {
            std::fprintf(stderr, "class server: %s\n", admin.errore().dettaglio.c_str());
            return 1;
        }
        classe::Connessione q = classe::Connessione::apri("prepara");
        if (const classe::Errore e = classe::prepara(q); e) {
            std::fprintf(stderr, "class server: %s\n", e.dettaglio.c_str());
            return 1;
        }
        if (!admin.esegui("CREATE ROLE pc_classe LOGIN PASSWORD 'pc' IN ROLE quorvani_gioco")) {
            std::fprintf(stderr, "class server: %s\n", admin.errore().dettaglio.c_str());
            return 1;
        }
    }

    // The 30 PCs' histories, written in parallel.
    std::vector<std::string> dirs;
    // A separate history folder for each PC, under the server's temporary root.
    for (int i = 0; i < kSenders; ++i) {
        dirs.push_back(server->radice() + "/pc" + std::to_string(i) + "/");
        fs::create_directories(dirs.back());
    }
    const auto filling = Clock::now();
    {
        std::vector<std::thread> writers;
        // A vector of char and not of bool: each thread writes its own byte, where a bool vector
        // packs its elements into shared bits.
        std::vector<char> ok(kSenders, 0);
        for (int i = 0; i < kSenders; ++i)
            writers.emplace_back(
                [&, i] { ok[static_cast<std::size_t>(i)] = fillHistory(dirs[i], i); });
        for (auto& w : writers)
            w.join();
        // Any zero means some thread's history failed.
        if (std::count(ok.begin(), ok.end(), 0) > 0) {
            std::fprintf(stderr, "class server: a history could not be written\n");
            return 1;
        }
    }
    std::printf("class server: %d histories of %d games of %d answers written in %.1f s\n",
                kSenders, kGames, kAnswers, ms(Clock::now() - filling) / 1000.0);

    const classe::Configurazione conf{"pc", "4B", {}};
    // Each sender thread writes only its own slot of these two vectors, so they need no lock.
    std::vector<classe::Resoconto> results(kSenders);
    std::vector<double> took(kSenders);
    // Wall time starts before the first thread is made and ends after the last join.
    const auto start = Clock::now();
    {
        std::vector<std::thread> senders;
        for (int i = 0; i < kSenders; ++i)
            senders.emplace_back([&, i] {
                // Each sender's own time, which includes marking its games in its own history.
                const auto own = Clock::now();
                results[static_cast<std::size_t>(i)] = classe::inviaInAttesa(dirs[i], conf);
                took[static_cast<std::size_t>(i)] = ms(Clock::now() - own);
            });
        for (auto& s : senders)
            s.join();
    }
    const double wall = ms(Clock::now() - start);
    int sent = 0, waiting = 0;
    double worst = 0;
    for (const auto& r : results) {
        sent += r.inviate;
        waiting += r.inAttesa;
        worst = std::max(worst, std::chrono::duration<double, std::milli>(r.peggiore).count());
        // A failing sender is reported but does not stop the run; the exit status catches it
        // through the sent and waiting counts.
        if (r.errore)
            std::fprintf(stderr, "class server: a sender failed: %s (%s)\n",
                         r.errore.messaggio.c_str(), r.errore.dettaglio.c_str());
    }
    // Games per second from wall time, e.g. 3,000 games in 2.5 s give 1,200.
    std::printf("class server: %d senders sent %d games (%d answers each), %d left waiting, in "
                "%.2f s: %.0f games per second\n",
                kSenders, sent, kAnswers, waiting, wall / 1000.0, sent / (wall / 1000.0));
    std::printf("class server: worst single game from BEGIN to COMMIT %.1f ms; slowest sender "
                "%.2f s, median sender %.2f s (each includes marking its games in its own "
                "history)\n",
                worst, *std::max_element(took.begin(), took.end()) / 1000.0, median(took) / 1000.0);

    // The class board over the 30 children's 3,000 games.
    classe::Connessione pc = classe::Connessione::apri("pc");
    std::vector<double> query, opened;
    std::size_t rows = 0;
    for (int run = 0; run < kBoardRuns; ++run) {
        const auto t = Clock::now();
        // Reuses the one open connection, so these times are the query alone.
        const auto board = classe::leggiClassifica(pc, "4B");
        query.push_back(ms(Clock::now() - t));
        // Reset every run, so after the loop it holds the last run's count of places.
        rows = 0;
        for (const auto& b : board.tabelloni)
            rows += b.posti.size();
        if (board.errore) {
            std::fprintf(stderr, "class server: board: %s\n", board.errore.dettaglio.c_str());
            return 1;
        }
    }
    // Ten reads through the configuration, each opening its own connection, so their times include
    // the connection and the login.
    for (int run = 0; run < 10; ++run) {
        const auto t = Clock::now();
        const auto board = classe::leggiClassifica(conf);
        opened.push_back(ms(Clock::now() - t));
    }
    std::printf("class server: class board over %d children x %d games (%zu places on its "
                "boards): %.2f ms median, %.2f ms worst of %d queries; %.1f ms median with "
                "the connection and login\n",
                kSenders, kGames, rows, median(query),
                *std::max_element(query.begin(), query.end()), kBoardRuns, median(opened));
    // Succeeds only when all 30 × 100 = 3,000 games were sent and none are left waiting.
    return sent == kSenders * kGames && waiting == 0 ? 0 : 1;
}
