// What the tests of the "Scuola" pieces share: a private settings folder of the user and of
// the system (set up by main() in test_riga.cpp, before Qt first looks for them), the files
// written there, and the modal window the code under test opens next.
#pragma once

#include "engine/engine.h"
#include "scuola/aiuto.h"
#include "scuola/impostazioni.h"
#include "scuola/riga.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace game {
inline void PrintTo(const Impostazioni& i, std::ostream* out) {
    *out << "{durata " << i.durata << ", livello " << static_cast<int>(i.livello) << ", suoni "
         << i.suoni << ", lavagna " << i.lavagnaDopoErrore << ", mirato " << i.mirato << "}";
}
} // namespace game

namespace scuola_test {

using game::Impostazioni;
using generator::Livello;

// The private config folder of this test program (XDG_CONFIG_HOME), set up in main.
inline QString configHome() {
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

inline QString userFile() {
    return configHome() + QStringLiteral("/quorvani/quorvani.conf");
}

// Writes `content` as the settings file of the config folder `folder`.
inline void writeConfFile(const QString& folder, const QByteArray& content) {
    QDir().mkpath(folder + QStringLiteral("/quorvani"));
    QFile file(folder + QStringLiteral("/quorvani/quorvani.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

inline void writeUserFile(const QByteArray& content) {
    writeConfFile(configHome(), content);
}

inline QByteArray readUserFile() {
    QFile file(userFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsFile : public testing::Test {
  protected:
    void SetUp() override { QFile::remove(userFile()); }
    void TearDown() override { QFile::remove(userFile()); }
};

// Runs `action` on the modal widget that the code under test opens next.
inline void onNextModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal window opened";
            return;
        }
        action(modal);
    });
}

// The private system folder of this test program (XDG_CONFIG_DIRS), set up in main.
inline QString systemFolder() {
    return qEnvironmentVariable("XDG_CONFIG_DIRS").section(QLatin1Char(':'), 0, 0);
}

inline QString schoolFile() {
    return systemFolder() + QStringLiteral("/quorvani/quorvani.conf");
}

inline void writeSchoolFile(const QByteArray& content) {
    writeConfFile(systemFolder(), content);
}

class SchoolFile : public SettingsFile {
  protected:
    void SetUp() override {
        SettingsFile::SetUp();
        QFile::remove(schoolFile());
    }
    void TearDown() override {
        QFile::remove(schoolFile());
        SettingsFile::TearDown();
    }
};

} // namespace scuola_test
