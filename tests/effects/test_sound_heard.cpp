// The verdict sounds as a listener hears them: played by the real player into a private
// PulseAudio server with a silent sink, recorded from that sink's monitor and measured with sox.
// Where no such server can start, the tests say so and are skipped.

#include "testfiles.h"
#include "window/effects/soundplayer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/prctl.h>

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

struct Run {
    int exitCode = -1;
    QString output; // stdout and stderr together
};

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("timed out");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// One figure of `sox ... stat`, such as "Length (seconds)".
std::optional<double> statFigure(const QString& statOutput, const QString& label) {
    const QRegularExpression line(QRegularExpression::escape(label) +
                                  QStringLiteral(":\\s*(\\S+)"));
    const auto match = line.match(statOutput);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Silence under 0.5% of full scale at both ends is cut off before measuring.
const QStringList kTrimSilence = {"silence", "1", "0.005", "0.5%", "reverse",
                                  "silence", "1", "0.005", "0.5%", "reverse"};

class SoundHeard : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (const char* needed : {"pulseaudio", "parec", "sox"})
            if (tool(needed).isEmpty()) {
                skipReason = QStringLiteral("%1 is not installed").arg(QLatin1String(needed));
                return;
            }
        folder = std::make_unique<QTemporaryDir>();
        const QString runtime = folder->filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(folder->filePath(QStringLiteral("home")));
        socket = runtime + QStringLiteral("/native");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), folder->filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), folder->filePath(QStringLiteral("home")));
        env.remove(QStringLiteral("PULSE_SERVER"));
        // In the foreground, as our child: it ends with this test program even if it crashes.
        server = std::make_unique<QProcess>();
        server->setProcessEnvironment(env);
        // Its log goes to a file: an unread pipe would fill up and stall the server.
        const QString log = folder->filePath(QStringLiteral("pulseaudio.log"));
        server->setProcessChannelMode(QProcess::MergedChannels);
        server->setStandardOutputFile(log);
        server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server->start(tool("pulseaudio"),
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                       "--disable-shm=yes", "-L",
                       "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                       "module-null-sink sink_name=ci_sink", "-L", "module-always-sink"});
        for (int i = 0;
             i < 100 && server->state() != QProcess::NotRunning && !QFile::exists(socket); ++i)
            server->waitForFinished(50);
        if (server->state() == QProcess::NotRunning || !QFile::exists(socket)) {
            QFile logFile(log);
            logFile.open(QIODevice::ReadOnly);
            skipReason = QStringLiteral("no PulseAudio server could start here: ") +
                         QString::fromLocal8Bit(logFile.readAll());
            stopServer();
            return;
        }
        // This process and the recorder both talk to the private server only.
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
        clientEnv = QProcessEnvironment::systemEnvironment();
    }

    static void TearDownTestSuite() {
        stopServer();
        folder.reset();
    }

    static void stopServer() {
        if (!server)
            return;
        server->terminate();
        if (!server->waitForFinished(5000))
            server->kill();
        server->waitForFinished();
        server.reset();
    }

    void SetUp() override {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
    }

    // Records the sink while `play` runs, for `ms` milliseconds; the path of the recording.
    QString record(const QString& name, const std::function<void()>& play, int ms) {
        const QString out = folder->filePath(name);
        QProcess recorder;
        recorder.setProcessEnvironment(clientEnv);
        recorder.setStandardOutputFile(QProcess::nullDevice());
        recorder.setStandardErrorFile(QProcess::nullDevice());
        recorder.start(tool("parec"),
                       {"-d", "ci_sink.monitor", "--latency-msec=20", "--file-format=wav", out});
        EXPECT_TRUE(recorder.waitForStarted());
        // The sink's monitor may take a second or two to deliver its first data: the sound
        // starts only once the recording runs.
        for (int i = 0; i < 100 && QFileInfo(out).size() < 4096; ++i)
            wait(50);
        EXPECT_GE(QFileInfo(out).size(), 4096) << "the recorder got nothing from the sink";
        play();
        wait(ms);
        recorder.terminate(); // parec closes the file properly on SIGTERM
        EXPECT_TRUE(recorder.waitForFinished(5000));
        return out;
    }

    // `sox file [effects] stat` and its report.
    static QString soxStat(const QString& file, const QStringList& effects) {
        return run(tool("sox"), QStringList{file, "-n"} + effects + QStringList{"stat"}, clientEnv)
            .output;
    }

    static QString sound(const char* name) {
        return QString::fromStdString(testfiles::generated(std::string("data/") + name));
    }

    static QString dataFolder() { return QString::fromStdString(testfiles::generated("data")); }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString socket;
    static inline QString skipReason;
    static inline std::unique_ptr<QProcess> server;
    static inline QProcessEnvironment clientEnv;
};

// Qt drops roughly the last 150 ms of a file; the silence at the end of each sound takes it.
TEST_F(SoundHeard, EachVerdictSoundIsHeardWholeFromTheRealPlayer) {
    effects::QtSoundPlayer player({dataFolder()});
    wait(300); // loading happens in the background; the game shows its window meanwhile
    for (const char* name : {"a.wav", "aok.wav", "c.wav", "e.wav"}) {
        SCOPED_TRACE(name);
        const QString heard = record(
            QStringLiteral("heard-") + name, [&] { player.play(name); }, 1200);
        const auto expected = statFigure(soxStat(sound(name), kTrimSilence), "Length (seconds)");
        const QString report = soxStat(heard, kTrimSilence);
        const auto length = statFigure(report, "Length (seconds)");
        const auto peak = statFigure(report, "Maximum amplitude");
        ASSERT_TRUE(expected && length && peak) << report.toStdString();
        EXPECT_GT(*peak, 0.1) << "the sound reached the sink";
        EXPECT_NEAR(*length, *expected, 0.06) << report.toStdString();
    }
}

TEST_F(SoundHeard, ANewSoundStopsTheOneStillPlaying) {
    effects::QtSoundPlayer player({dataFolder()});
    wait(300);
    // e.wav slides below 400 Hz for half a second; a.wav has nothing under 1 kHz. Once a.wav
    // has started, nothing low may be heard any more.
    const QString heard = record(
        QStringLiteral("switch.wav"),
        [&] {
            player.play("e.wav");
            wait(150);
            player.play("a.wav");
        },
        1500);
    const QString trimmed = folder->filePath(QStringLiteral("switch-trimmed.wav"));
    run(tool("sox"), {heard, trimmed, "silence", "1", "0.005", "0.5%"}, clientEnv);
    const QStringList lowPass = {"sinc", "-450"};
    const auto lowAlone = statFigure(soxStat(trimmed, QStringList{"trim", "0.02", "0.1"} + lowPass),
                                     "RMS     amplitude");
    const QString laterReport = soxStat(trimmed, QStringList{"trim", "0.3", "0.2"} + lowPass);
    const auto lowLater = statFigure(laterReport, "RMS     amplitude");
    ASSERT_TRUE(lowAlone && lowLater) << laterReport.toStdString();
    EXPECT_GT(*lowAlone, 0.02) << "e.wav was heard first";
    EXPECT_LT(*lowLater, 0.1 * *lowAlone) << "e.wav went on under a.wav";
}

} // namespace
