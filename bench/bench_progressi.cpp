// The window "I miei progressi" offscreen, over generated histories, from building the window
// to its first whole paint:
//  - opened over 10,000 games (500,000 answers) and over 100,000 games (5,000,000 answers),
//    the two in turn, against the 300 ms target and with the second at most 1.5 times the
//    first;
//  - over 100,000 games of one name ("Senza nome", 5,000,000 answers), in a process of its
//    own so that its peak memory is its own: that player's page read and painted anew, then
//    the player's history deleted, with the longest the window's thread went without turning
//    its event loop, each under 300 ms and the process under 60 MB.
// The 10,000 games are generated once into $QUORVANI_STORICO_DIR when it is set, else into a
// temporary folder; the larger histories into a temporary folder each run.
#include "bench/benchclock.h"
#include "bench/storico_finto.h"
#include "progressi/progressi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kGames = 10000;
constexpr int kAnswers = 500000;
constexpr int kManyGames = 100000;
constexpr int kManyAnswers = 5000000;
constexpr double kTargetMs = 300.0;
constexpr double kRatioTarget = 1.5;
constexpr double kMemoryTargetMb = 60.0;

struct Times {
    double open = 0;   // built and painted, the classifica in front
    double player = 0; // then the page of the first player, with its chart, painted
};

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

Times openOnce(const QString& folder) {
    Times t;
    QElapsedTimer clock;
    clock.start();
    Progressi w(folder);
    w.show();
    w.repaint();
    QCoreApplication::processEvents();
    t.open = msSince(clock);
    clock.restart();
    w.findChild<QTabWidget*>(QStringLiteral("schede"))->setCurrentIndex(1);
    w.repaint();
    QCoreApplication::processEvents();
    t.player = msSince(clock);
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double peakMb() {
    return static_cast<double>(benchclock::peakKb()) / 1024.0;
}

bool ensure(const std::string& folder, int games, int answers,
            std::optional<std::string> name = {}) {
    std::filesystem::create_directories(folder);
    if (const int have = bench::partiteIn(folder); have < games) {
        const storico::Esito e = bench::generaStorico(folder, games - have, answers, 1, name);
        if (!e.ok) {
            std::fprintf(stderr, "%s\n", e.errore.c_str());
            return false;
        }
    }
    return true;
}

// The one-name history, in this process: prints "page", "stall", "deleted" and "peak" lines.
int oneName(const QString& folder) {
    Progressi w(folder);
    w.setConferma([](QWidget*, const QString&) { return true; });
    w.show();
    w.repaint();
    QCoreApplication::processEvents();
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("schede"));
    tabs->setCurrentIndex(1);
    w.repaint();
    QCoreApplication::processEvents();
    // The player's page read and painted anew: the board, the players and the page.
    std::vector<double> pages;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        w.aggiorna();
        w.repaint();
        QCoreApplication::processEvents();
        pages.push_back(msSince(clock));
    }
    std::printf("page %.1f %.1f\n", median(pages), *std::max_element(pages.begin(), pages.end()));
    std::fprintf(stderr, "peak before the deletion %.1f MB\n", peakMb());
    // The deletion, with the window's thread watched: a tick every 5 ms, and the longest
    // wait between two turns of its event loop.
    QElapsedTimer clock, lastTurn;
    double stall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall = std::max(stall, msSince(lastTurn));
        lastTurn.restart();
    });
    bool ok = false;
    QEventLoop done;
    QObject::connect(&w, &Progressi::cancellata, [&](bool riuscita) {
        ok = riuscita;
        done.quit();
    });
    clock.start();
    lastTurn.start();
    ticker.start(5);
    if (!w.cancella()) {
        std::fprintf(stderr, "the deletion did not begin\n");
        return 1;
    }
    done.exec();
    stall = std::max(stall, msSince(lastTurn));
    std::printf("stall %.1f\ndeleted %.1f %d\npeak %.1f\n", stall, msSince(clock), ok ? 1 : 0,
                peakMb());
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// Runs this program on the one-name history and reads its lines.
bool runOneName(const char* self, const std::string& folder, std::vector<double>& page,
                double& stall, double& deleted, double& peak) {
    std::string out = folder + "/figures.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string arg1 = "--uno";
    std::string arg2 = folder;
    char* argv[] = {const_cast<char*>(self), arg1.data(), arg2.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    std::FILE* f = std::fopen(out.c_str(), "r");
    if (f == nullptr)
        return false;
    double a = 0, b = 0;
    int okFlag = 0;
    const bool read = std::fscanf(f, "page %lf %lf\n", &a, &b) == 2 &&
                      std::fscanf(f, "stall %lf\n", &stall) == 1 &&
                      std::fscanf(f, "deleted %lf %d\n", &deleted, &okFlag) == 2 &&
                      std::fscanf(f, "peak %lf\n", &peak) == 1;
    std::fclose(f);
    page = {a, b};
    return read && okFlag == 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--uno") == 0)
        return oneName(QString::fromLocal8Bit(argv[2]));

    // QUORVANI_BENCH_STORICI keeps the generated histories in that folder for the next run
    // (the player of the one-name history is deleted by each run, and made again by the next).
    const char* keptAll = std::getenv("QUORVANI_BENCH_STORICI");
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvani-bench-XXXXXX").string();
    if (keptAll && *keptAll)
        pattern = keptAll;
    else if (!::mkdtemp(pattern.data()))
        return 1;
    const std::string scratch = pattern;
    const char* kept = std::getenv("QUORVANI_STORICO_DIR");
    const std::string folder = kept && *kept ? std::string(kept) : scratch + "/diecimila";
    const std::string many = scratch + "/centomila";
    const std::string one = scratch + "/un-nome";
    QElapsedTimer making;
    making.start();
    if (!ensure(folder, kGames, kAnswers) || !ensure(many, kManyGames, kManyAnswers) ||
        !ensure(one, kManyGames, kManyAnswers, std::string()))
        return 1;
    std::printf("histories generated in %.1f s\n", msSince(making) / 1000);

    // Openings over the two histories in turn, after one of each to warm up.
    const QString small = QString::fromUtf8(folder);
    const QString large = QString::fromUtf8(many);
    const Times first = openOnce(small);
    openOnce(large);
    std::vector<double> opens, players, manyOpens, manyPlayers;
    for (int i = 0; i < 9; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool big = (k == 0) == (i % 2 == 0);
            const Times t = openOnce(big ? large : small);
            (big ? manyOpens : opens).push_back(t.open);
            (big ? manyPlayers : players).push_back(t.player);
        }
    }
    std::vector<double> page;
    double stall = 0, deleted = 0, peak = 0;
    const bool oneRan = runOneName(argv[0], one, page, stall, deleted, peak);
    if (!(keptAll && *keptAll))
        std::filesystem::remove_all(scratch);

    const double worst = *std::max_element(opens.begin(), opens.end());
    const double ratio = median(manyOpens) / median(opens);
    std::printf("progress window over %d games, %d answers (target %.0f ms to open):\n", kGames,
                kAnswers, kTargetMs);
    std::printf("  first opening of the process  %7.1f ms  (%.2f of the target)\n", first.open,
                first.open / kTargetMs);
    std::printf("  median opening of %zu           %7.1f ms  (%.2f of the target)\n", opens.size(),
                median(opens), median(opens) / kTargetMs);
    std::printf("  worst opening                 %7.1f ms\n", worst);
    std::printf("  then a player's charts shown  %7.1f ms (median; first %.1f ms)\n",
                median(players), first.player);
    std::printf("over %d games, %d answers, in turn with the above:\n", kManyGames, kManyAnswers);
    std::printf("  median opening of %zu           %7.1f ms  (%.2fx the smaller history's, "
                "target <= %.1fx: %s)\n",
                manyOpens.size(), median(manyOpens), ratio, kRatioTarget,
                ratio <= kRatioTarget ? "met" : "MISSED");
    std::printf("  then a player's charts shown  %7.1f ms (median)\n", median(manyPlayers));
    bool met = std::max(first.open, worst) <= kTargetMs && ratio <= kRatioTarget;
    if (!oneRan) {
        std::printf("over %d games of one name: FAILED to run\n", kManyGames);
        return 1;
    }
    const bool pageMet = page[0] < kTargetMs;
    const bool stallMet = stall < kTargetMs;
    const bool peakMet = peak < kMemoryTargetMb;
    std::printf("over %d games of one name (\"Senza nome\"), %d answers, a process of its own:\n",
                kManyGames, kManyAnswers);
    std::printf("  the player's page read and painted  %7.1f ms median, %.1f ms worst "
                "(target < %.0f ms: %s)\n",
                page[0], page[1], kTargetMs, pageMet ? "met" : "MISSED");
    std::printf("  deleting the player: the window's longest wait %7.1f ms (target < %.0f ms: "
                "%s), done in %.1f ms on its own thread\n",
                stall, kTargetMs, stallMet ? "met" : "MISSED", deleted);
    std::printf("  peak memory of the process          %7.1f MB (target < %.0f MB: %s)\n", peak,
                kMemoryTargetMb, peakMet ? "met" : "MISSED");
    met = met && pageMet && stallMet && peakMet;
    return met ? 0 : 2;
}
