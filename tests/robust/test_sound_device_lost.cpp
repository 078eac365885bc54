// The sound device disappears in the middle of a game: the game plays its verdicts through
// the real player into a private PulseAudio server, the server is killed, and the game
// goes on answering and sounding until it is left. Skipped where no server can start.
#include "effect_game.h"
#include "platform/canberrasounds.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

namespace {

// A PulseAudio server of this test program's own, with one silent sink.
class PrivateServer {
  public:
    PrivateServer() {
        const QString program = QStandardPaths::findExecutable("pulseaudio");
        if (program.isEmpty()) {
            failure_ = "pulseaudio is not installed";
            return;
        }
        const QString runtime = folder_.filePath("run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket_ = runtime + "/native";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_RUNTIME_PATH", runtime);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("HOME", folder_.path());
        env.insert("PULSE_STATE_PATH", folder_.path());
        env.remove("PULSE_SERVER");
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // It ends with this program even if the program is killed.
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        server_.start(program,
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false",
                       "--disable-shm=yes", "-L",
                       "module-native-protocol-unix auth-anonymous=1 socket=" + socket_, "-L",
                       "module-null-sink sink_name=quorvani_sink", "-L", "module-always-sink"});
        for (int i = 0;
             i < 100 && server_.state() != QProcess::NotRunning && !QFile::exists(socket_); ++i)
            server_.waitForFinished(50);
        if (server_.state() == QProcess::NotRunning || !QFile::exists(socket_)) {
            failure_ = "no PulseAudio server could start here: " +
                       QString::fromLocal8Bit(server_.readAll());
            return;
        }
        // The socket is there before the server answers on it; on a busy machine the game's
        // one connection could come too soon. Wait until a client is served.
        const QString pactl = QStandardPaths::findExecutable("pactl");
        for (int i = 0; !pactl.isEmpty() && i < 100; ++i) {
            QProcess probe;
            probe.start(pactl, {"--server=" + address(), "info"});
            if (probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0)
                return;
            server_.waitForFinished(100);
        }
        if (!pactl.isEmpty())
            failure_ = "the private PulseAudio server does not answer";
    }
    ~PrivateServer() { kill(); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Why there is no server; empty when it runs.
    const QString& failure() const { return failure_; }
    QString address() const { return "unix:" + socket_; }

    // The device disappears: no goodbye to its clients.
    void kill() {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.kill();
        server_.waitForFinished(5000);
    }

  private:
    QTemporaryDir folder_;
    QString socket_;
    QProcess server_;
    QString failure_;
};

TEST(SoundDeviceLost, TheGameGoesOnWhenTheSoundServerDiesUnderIt) {
    PrivateServer server;
    if (!server.failure().isEmpty())
        GTEST_SKIP() << server.failure().toStdString();
    // Set before the first sound: the sounds connect once, to this server.
    qputenv("PULSE_SERVER", server.address().toLocal8Bit());

    platform::CanberraSounds real({QUORVANI_ASSETS_DIR "/data"});
    real.prepare();
    CountedSounds sounds(real);
    EffectGame game(&sounds, nullptr);
    Tavola& t = game.start();
    int right = game.answer(6, 300); // long enough for each sound to be heard

    server.kill();
    right += game.answer(20, 100);
    EXPECT_EQ(sounds.played, 26);
    EXPECT_EQ(t.partita().esatte(), right);
    EXPECT_EQ(t.partita().errate(), 26 - right);

    game.fake.dialogs.log.clear();
    QTest::mouseClick(t.findChild<QToolButton*>("cmdExit1"), Qt::LeftButton);
    EXPECT_EQ(game.fake.ending.calls, 1);
    ASSERT_EQ(game.fake.dialogs.log.size(), 2);
    EXPECT_TRUE(game.fake.dialogs.log[1].endsWith(QString::fromUtf8(game::kRecordSaved.data())));
}

} // namespace
