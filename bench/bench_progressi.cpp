// The time to open the window "I miei progressi" over a history of 10,000 games and
// 500,000 answers, offscreen: from building the window to its first whole paint. The
// history is generated once into $QUORVANI_STORICO_DIR when it is set, else into a
// temporary folder. Prints the first opening of the process (Qt Charts and fonts warming
// up) and the median and worst of the following ones, against the 300 ms target.
#include "bench/storico_finto.h"
#include "progressi/progressi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr int kGames = 10000;
constexpr int kAnswers = 500000;
constexpr double kTargetMs = 300.0;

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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* kept = std::getenv("QUORVANI_STORICO_DIR");
    std::string folder;
    bool temporary = false;
    if (kept && *kept) {
        folder = kept;
        std::filesystem::create_directories(folder);
    } else {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvani-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return 1;
        folder = pattern;
        temporary = true;
    }
    if (const int have = bench::partiteIn(folder); have < kGames) {
        const storico::Esito e = bench::generaStorico(folder, kGames - have, kAnswers);
        if (!e.ok) {
            std::fprintf(stderr, "%s\n", e.errore.c_str());
            return 1;
        }
    }
    const QString where = QString::fromStdString(folder);
    const Times first = openOnce(where);
    std::vector<double> opens, players;
    for (int i = 0; i < 15; ++i) {
        const Times t = openOnce(where);
        opens.push_back(t.open);
        players.push_back(t.player);
    }
    const double worst = *std::max_element(opens.begin(), opens.end());
    std::printf("progress window over %d games, %d answers (target %.0f ms to open):\n", kGames,
                kAnswers, kTargetMs);
    std::printf("  first opening of the process  %7.1f ms  (%.2f of the target)\n", first.open,
                first.open / kTargetMs);
    std::printf("  median opening of %zu          %7.1f ms  (%.2f of the target)\n", opens.size(),
                median(opens), median(opens) / kTargetMs);
    std::printf("  worst opening                 %7.1f ms\n", worst);
    std::printf("  then a player's charts shown  %7.1f ms (median; first %.1f ms)\n",
                median(players), first.player);
    if (temporary)
        std::filesystem::remove_all(folder);
    return std::max(first.open, worst) <= kTargetMs ? 0 : 2;
}
