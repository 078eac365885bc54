// The "Scuola" pieces offscreen: the settings file, the settings dialog, the help window,
// the about box and the command line, in-process and as a process of its own.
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

// GoogleTest prints a value in a failure message through a PrintTo overload it can find for the
// value's type; this one shows a QString as its text in double quotes, converted with toStdString.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace game {
// Declared inside namespace game, beside Impostazioni, so that GoogleTest's lookup finds it. It
// prints all five fields in their aggregate order. livello is cast to int so that the enum shows
// as its number.
void PrintTo(const Impostazioni& i, std::ostream* out) {
    *out << "{durata " << i.durata << ", livello " << static_cast<int>(i.livello) << ", suoni "
         << i.suoni << ", lavagna " << i.lavagnaDopoErrore << ", mirato " << i.mirato << "}";
}
} // namespace game

namespace {

using game::Impostazioni;
using generator::Livello;

// The private config folder of this test program (XDG_CONFIG_HOME), set up in main.
QString configHome() {
    // main sets this variable to a QTemporaryDir before QApplication exists, so every test in the
    // run shares the same private folder.
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

QString userFile() {
    // This is the path that the settings code is expected to use. The first SettingsFile test
    // checks it against scuola::fileImpostazioni.
    return configHome() + QStringLiteral("/quorvani/quorvani.conf");
}

// mkpath creates the quorvani subfolder when it is missing, because the fixtures remove only the
// file. The ASSERT_TRUE here ends only this helper on failure. The failure is still recorded, and
// the calling test goes on.
void writeUserFile(const QByteArray& content) {
    QDir().mkpath(configHome() + QStringLiteral("/quorvani"));
    QFile file(userFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readUserFile() {
    QFile file(userFile());
    // A file that is missing or cannot be opened reads as empty bytes, so it compares equal to an
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test starts with no user file and leaves none behind, because every test in the run shares
// one XDG_CONFIG_HOME.
class SettingsFile : public testing::Test {
  protected:
    void SetUp() override { QFile::remove(userFile()); }
    void TearDown() override { QFile::remove(userFile()); }
};

// Runs `action` on the modal widget that the code under test opens next.
void onNextModal(std::function<void(QWidget*)> action) {
    // With a zero delay, the lambda runs on the next pass of an event loop, which is the nested
    // loop that a modal window runs while it is open. So onNextModal must be called before the
    // call that opens the window, because that call blocks until the window closes.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        // If nothing modal is open when the timer fires, the test records a failure instead of
        // dereferencing null.
        if (!modal) {
            ADD_FAILURE() << "no modal window opened";
            return;
        }
        action(modal);
    });
}

// ---- Settings file ------------------------------------------------------------------

TEST_F(SettingsFile, LivesInOneFileUnderTheConfigFolder) {
    EXPECT_EQ(scuola::fileImpostazioni(), userFile());
    EXPECT_EQ(scuola::caricaImpostazioni(), Impostazioni{}) << "no file gives the defaults";
    EXPECT_FALSE(QFile::exists(userFile())) << "reading must not create the file";

    // Positional fields: durata, livello, suoni, lavagnaDopoErrore, mirato. Every one differs from
    // its default, so a field that is not saved shows in the comparison.
    const Impostazioni scelte{5, Livello::Primo, false, true, true};
    ASSERT_TRUE(scuola::salvaImpostazioni(scelte));
    EXPECT_EQ(scuola::caricaImpostazioni(), scelte);
    const QByteArray text = readUserFile();
    // The file is checked line by line. livello is stored as its number (Primo is 1), and the
    // flags are stored as the words true and false.
    for (const char* line :
         {"durata=5", "livello=1", "suoni=false", "lavagnaDopoErrore=true", "mirato=true"})
        EXPECT_TRUE(text.contains(line)) << line << " not in\n" << text.toStdString();
    // The config folder itself must hold no files, only the quorvani subfolder.
    EXPECT_EQ(QDir(configHome()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0)
        << "a second file beside the folder";
}

TEST_F(SettingsFile, EveryChoiceSurvivesTheFile) {
    // This covers every offered length, each level number and both flag values. suoni and
    // lavagnaDopoErrore always take opposite values, so a swap between the two would break
    // equality.
    for (const int durata : game::kDurate)
        for (const int livello : {1, 2, 3})
            for (const bool flag : {false, true}) {
                // livelloDaNumero is dereferenced here only for 1, 2 and 3, the level numbers that
                // this test treats as valid.
                const Impostazioni scelte{durata, *game::livelloDaNumero(livello), flag, !flag,
                                          flag};
                ASSERT_TRUE(scuola::salvaImpostazioni(scelte));
                EXPECT_EQ(scuola::caricaImpostazioni(), scelte);
            }
}

// Files spoiled by hand or by another program: each bad value reads as its default, the
// good ones are kept, and nothing is shown or rewritten.
TEST_F(SettingsFile, ForeignValuesFallBackToTheDefaults) {
    struct Row {
        const char* name;
        QByteArray content;
        Impostazioni expected;
    };
    // Defaults are {15, Terzo, true, false, false}. For example, in "length not offered", 7 is not
    // among the lengths, so durata falls back to 15 while livello=1 is kept as Primo. In "good
    // value after garbage", only lavagnaDopoErrore=1 is kept, read as true. "not an ini file"
    // passes its length, 18, because the literal starts with a NUL byte.
    const Row rows[] = {
        {"empty file", "", {}},
        {"good values",
         "[General]\ndurata=20\nlivello=2\nsuoni=false\nlavagnaDopoErrore=true\nmirato=true\n",
         {20, Livello::Secondo, false, true, true}},
        {"training in words", "[General]\nmirato=sì\n", {}},
        {"length not offered",
         "[General]\ndurata=7\nlivello=1\n",
         {15, Livello::Primo, true, false}},
        {"words for numbers", "[General]\ndurata=quindici\nlivello=Primo\nsuoni=si\n", {}},
        {"a list", "[General]\ndurata=5, 10\nlivello=2\n", {15, Livello::Secondo, true, false}},
        // Qt's own form of the whole number 5 is still 5; a point is no length.
        {"Qt's variant form",
         "[General]\ndurata=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n",
         {5, Livello::Terzo, true, false}},
        {"a point", "[General]\ndurata=@Point(5 10)\nlivello=@Rect(1 2 3 4)\n", {}},
        {"byte array", "[General]\ndurata=@ByteArray(5)\nsuoni=@ByteArray(false)\n", {}},
        {"negative and huge", "[General]\ndurata=-5\nlivello=99999999999999999999\n", {}},
        {"keys in another group", "[altro]\ndurata=5\n", {}},
        {"not an ini file", QByteArray("\x00\xff\xfe garbage\n=\n[[[\n", 18), {}},
        {"good value after garbage",
         "\xff\xfe\n[General]\nlavagnaDopoErrore=1\n",
         {15, Livello::Terzo, true, true}},
    };
    // For every row, the file is written, loaded and then read back, so both the parsed result and
    // the bytes on disk are checked.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeUserFile(row.content);
        EXPECT_EQ(scuola::caricaImpostazioni(), row.expected);
        EXPECT_EQ(readUserFile(), row.content) << "reading changed the file";
    }
    // Loading a spoiled file must not leave a message box or any other top-level widget open.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0) << "a message box was left open";
}

// Values put into a store in this run keep their types until the file is read again.
TEST(SettingsStore, ValuesOfAnyTypeReadAsTextOrAsForeign) {
    QTemporaryDir dir;
    // This store points at a file in a temporary folder, not at the user file, and passes through
    // the overload of caricaImpostazioni that takes a QSettings.
    QSettings store(dir.filePath("prova.conf"), QSettings::NativeFormat);
    // These values are still held in memory with their C++ types (int and bool), so this reads
    // typed values rather than text.
    store.setValue("durata", 10);
    store.setValue("livello", 2);
    store.setValue("suoni", false);
    store.setValue("lavagnaDopoErrore", true);
    store.setValue("mirato", true);
    EXPECT_EQ(scuola::caricaImpostazioni(store),
              (Impostazioni{10, Livello::Secondo, false, true, true}));

    // Each value in this second round has a type other than int or bool: a list, a double, bytes,
    // an empty QVariant and another double. All five fall back to their defaults, so even 2.0 for
    // livello and 1.0 for mirato are refused.
    store.setValue("durata", QStringList{"5", "10"});
    store.setValue("livello", 2.0);
    store.setValue("suoni", QByteArray("false"));
    store.setValue("lavagnaDopoErrore", QVariant());
    store.setValue("mirato", 1.0);
    EXPECT_EQ(scuola::caricaImpostazioni(store), Impostazioni{});
}

TEST(SettingsStore, SavingWhereNoFileCanBeWrittenSaysSo) {
    QTemporaryDir dir;
    // Opening for writing creates an empty plain file, which then stands where a folder would be
    // needed.
    QFile blocker(dir.filePath("un-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder of the settings file is a plain file: nothing can be written there.
    QSettings store(dir.filePath("un-file/quorvani.conf"), QSettings::NativeFormat);
    // salvaImpostazioni reports the failed write by returning false rather than by showing
    // anything.
    EXPECT_FALSE(scuola::salvaImpostazioni(store, Impostazioni{5, Livello::Primo, true, false}));
}

// ---- Settings dialog --------------------------------------------------------------------

struct Controls {
    // The pointers are owned by the dialog and found by object name; any name that is not found
    // leaves its pointer null.
    QComboBox* durata;
    QComboBox* livello;
    QCheckBox* suoni;
    QCheckBox* lavagna;
    QCheckBox* mirato;
    QLabel* spiegazione;
    QLabel* nota;
};

// The object names must match those the dialog gives its widgets. The first dialog test asserts
// that none of the pointers is null.
Controls controlsOf(QWidget* dialog) {
    return {
        dialog->findChild<QComboBox*>("durata"), dialog->findChild<QComboBox*>("livello"),
        dialog->findChild<QCheckBox*>("suoni"),  dialog->findChild<QCheckBox*>("lavagna"),
        dialog->findChild<QCheckBox*>("mirato"), dialog->findChild<QLabel*>("spiegazioneLivello"),
        dialog->findChild<QLabel*>("nota")};
}

TEST(SettingsDialog, ShowsTheChoicesWithTheirItalianNames) {
    scuola::ImpostazioniDialog dialog(Impostazioni{});
    const Controls c = controlsOf(&dialog);
    ASSERT_TRUE(c.durata && c.livello && c.suoni && c.lavagna && c.mirato && c.spiegazione &&
                c.nota);
    EXPECT_EQ(dialog.windowTitle(), "Impostazioni");

    QStringList lengths, levels;
    for (int i = 0; i < c.durata->count(); ++i)
        lengths << c.durata->itemText(i);
    for (int i = 0; i < c.livello->count(); ++i)
        levels << c.livello->itemText(i);
    // There is one item per offered length, in increasing order, each shown as the number followed
    // by "minuti".
    EXPECT_EQ(lengths,
              (QStringList{"5 minuti", "10 minuti", "15 minuti", "20 minuti", "30 minuti"}));
    // Each level by what it holds.
    EXPECT_EQ(levels, (QStringList{"Primo: solo parentesi tonde, numeri piccoli",
                                   "Secondo: parentesi tonde e quadre",
                                   "Terzo: parentesi tonde, quadre e graffe"}));
    EXPECT_EQ(c.suoni->text(), "Suoni");
    EXPECT_EQ(c.lavagna->text(), "La lavagna si apre da sola dopo un errore");
    EXPECT_EQ(c.mirato->text(), "Allenamento mirato");
    EXPECT_EQ(c.mirato->accessibleName(), "Allenamento mirato");
    EXPECT_TRUE(c.mirato->accessibleDescription().contains("sbaglia più spesso"))
        << c.mirato->accessibleDescription().toStdString();

    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("&Durata della partita"));
    EXPECT_TRUE(labels.contains("&Livello"));
    EXPECT_TRUE(c.nota->text().contains("prossima partita")) << c.nota->text().toStdString();

    // The defaults: 15 minutes, Terzo, sounds on, lavagna and training off.
    EXPECT_EQ(c.durata->currentText(), "15 minuti");
    // Each level item carries its level number as item data, so 3 here means Terzo.
    EXPECT_EQ(c.livello->currentData().toInt(), 3);
    EXPECT_TRUE(c.suoni->isChecked());
    EXPECT_FALSE(c.lavagna->isChecked());
    EXPECT_FALSE(c.mirato->isChecked());
    // The explanation label follows the current level, and only level 3's text mentions curly
    // brackets.
    EXPECT_TRUE(c.spiegazione->text().contains("graffe"));
}

TEST(SettingsDialog, CollectsEachChoiceAndRestoresTheDefaults) {
    scuola::ImpostazioniDialog dialog(Impostazioni{});
    const Controls c = controlsOf(&dialog);
    // scelte() reads the controls as they stand, so no OK is needed before checking it.
    c.durata->setCurrentIndex(c.durata->findText("30 minuti"));
    EXPECT_EQ(dialog.scelte(), (Impostazioni{30, Livello::Terzo, true, false}));
    // findData(1) picks the item whose data is level number 1, which is Primo.
    c.livello->setCurrentIndex(c.livello->findData(1));
    EXPECT_TRUE(c.spiegazione->text().contains("tonde")) << "the explanation follows the level";
    EXPECT_FALSE(c.spiegazione->text().contains("quadre"));
    // Each click toggles its checkbox as a user would, starting from the defaults: suoni goes from
    // on to off and lavagna from off to on.
    QTest::mouseClick(c.suoni, Qt::LeftButton);
    QTest::mouseClick(c.lavagna, Qt::LeftButton);
    EXPECT_EQ(dialog.scelte(), (Impostazioni{30, Livello::Primo, false, true}));
    QTest::mouseClick(c.mirato, Qt::LeftButton);
    EXPECT_EQ(dialog.scelte(), (Impostazioni{30, Livello::Primo, false, true, true}));

    auto* predefinite = dialog.findChild<QPushButton*>("predefinite");
    ASSERT_TRUE(predefinite);
    // "predefinite" puts every control back to the Impostazioni{} defaults.
    QTest::mouseClick(predefinite, Qt::LeftButton);
    EXPECT_EQ(dialog.scelte(), Impostazioni{});
    // The explanation shown for a level is the text stored in that level item's tooltip role.
    EXPECT_EQ(c.spiegazione->text(), c.livello->currentData(Qt::ToolTipRole).toString());
}

TEST(SettingsDialog, SettingsOutsideTheirSetsShowAsDefaults) {
    // 12 is not an offered length and 9 is not a level in the list, so both controls fall back to
    // their defaults. The two flags are shown as given.
    scuola::ImpostazioniDialog dialog(Impostazioni{12, static_cast<Livello>(9), false, true});
    const Controls c = controlsOf(&dialog);
    EXPECT_EQ(c.durata->currentText(), "15 minuti");
    EXPECT_EQ(c.livello->currentData().toInt(), 3);
    EXPECT_EQ(dialog.scelte(), (Impostazioni{15, Livello::Terzo, false, true}));
}

// Through the menu's call: OK writes the file that the next game reads, Annulla leaves it.
TEST_F(SettingsFile, DialogSavesOnOkOnly) {
    // Saving first makes the dialog open on 10 minutes and Secondo, so the test can see that it
    // reads the file.
    ASSERT_TRUE(scuola::salvaImpostazioni(Impostazioni{10, Livello::Secondo, true, false}));

    onNextModal([](QWidget* modal) {
        const Controls c = controlsOf(modal);
        EXPECT_EQ(c.durata->currentText(), "10 minuti") << "the dialog opens on the file";
        c.durata->setCurrentIndex(c.durata->findText("5 minuti"));
        QTest::mouseClick(modal->findChild<QPushButton*>("annulla"), Qt::LeftButton);
    });
    // modificaImpostazioni opens the modal dialog and returns false when it is closed with
    // "annulla". The change to 5 minutes must not reach the file.
    EXPECT_FALSE(scuola::modificaImpostazioni(nullptr));
    EXPECT_EQ(scuola::caricaImpostazioni(), (Impostazioni{10, Livello::Secondo, true, false}));

    onNextModal([](QWidget* modal) {
        const Controls c = controlsOf(modal);
        c.durata->setCurrentIndex(c.durata->findText("5 minuti"));
        c.livello->setCurrentIndex(c.livello->findData(1));
        c.suoni->setChecked(false);
        c.lavagna->setChecked(true);
        c.mirato->setChecked(true);
        QTest::mouseClick(modal->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    // This time OK makes it return true and write all five new values to the file.
    EXPECT_TRUE(scuola::modificaImpostazioni(nullptr));
    EXPECT_EQ(scuola::caricaImpostazioni(), (Impostazioni{5, Livello::Primo, false, true, true}));
}

// ---- Settings a school fixes -----------------------------------------------------------

// The private system folder of this test program (XDG_CONFIG_DIRS), set up in main.
QString systemFolder() {
    // XDG_CONFIG_DIRS is a colon-separated list, and section 0 is its first folder. main sets it
    // to one private folder.
    return qEnvironmentVariable("XDG_CONFIG_DIRS").section(QLatin1Char(':'), 0, 0);
}

QString schoolFile() {
    return systemFolder() + QStringLiteral("/quorvani/quorvani.conf");
}

// This works like writeUserFile, but it writes into the first system folder.
void writeSchoolFile(const QByteArray& content) {
    QDir().mkpath(systemFolder() + QStringLiteral("/quorvani"));
    QFile file(schoolFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The base SetUp runs first and the base TearDown runs last, so the user file and the school file
// are both absent around each test.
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

TEST_F(SchoolFile, IsFoundInTheSystemsSettingsFolders) {
    // With no school file anywhere, the expected path is in the first folder and nothing is fixed.
    EXPECT_EQ(scuola::fileFissate(), schoolFile()) << "none there: the first folder";
    EXPECT_EQ(scuola::caricaFissate(), game::Fissate{});

    // A later folder of the list holds the file: it is read from there.
    QTemporaryDir other;
    QDir().mkpath(other.filePath("quorvani"));
    QFile file(other.filePath("quorvani/quorvani.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[fissate]\nlivello=2\n");
    file.close();
    const QByteArray saved = qgetenv("XDG_CONFIG_DIRS");
    // The temporary folder is appended after the private one, so the first folder still comes
    // first. The original value is restored at the end of the test.
    qputenv("XDG_CONFIG_DIRS", saved + ':' + other.path().toUtf8());
    EXPECT_EQ(scuola::fileFissate(), other.filePath("quorvani/quorvani.conf"));
    EXPECT_EQ(scuola::caricaFissate().livello, Livello::Secondo);
    // The first folder's file, when there is one, comes first, key by key: what it does not
    // fix, a later one may, as the class server's keys are read.
    writeSchoolFile("[fissate]\nlivello=1\n");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[fissate]\nlivello=2\ndurata=20\n");
    file.close();
    // The first folder fixes livello=1, so Primo wins over the later folder's 2. durata is not in
    // the first file, so 20 comes from the later one.
    EXPECT_EQ(scuola::caricaFissate().livello, Livello::Primo);
    EXPECT_EQ(scuola::caricaFissate().durata, 20);
    qputenv("XDG_CONFIG_DIRS", saved);
}

TEST_F(SchoolFile, FixedValuesHoldOverTheUsersOwn) {
    writeUserFile("[General]\ndurata=30\nlivello=1\nsuoni=true\nlavagnaDopoErrore=false\n");
    // Only the group [fissate] fixes; a spoilt value there leaves the choice to the user.
    writeSchoolFile("[General]\nlavagnaDopoErrore=true\n"
                    "[fissate]\ndurata=10\nsuoni=false\nlivello=sette\n");
    // Each field of Fissate is optional. "sette" is not a level number, so livello is left unset,
    // and the [General] key in the school file fixes nothing.
    const game::Fissate fissate = scuola::caricaFissate();
    EXPECT_EQ(fissate.durata, 10);
    EXPECT_EQ(fissate.suoni, false);
    EXPECT_FALSE(fissate.livello.has_value());
    EXPECT_FALSE(fissate.lavagnaDopoErrore.has_value());
    // Fixed values are merged over the user's: durata 10 and suoni false come from the school,
    // while livello Primo and lavagna false come from the user file.
    EXPECT_EQ(scuola::caricaImpostazioni(), (Impostazioni{10, Livello::Primo, false, false}));
    // archivio() gives the user's own store, so reading through it shows the user's values without
    // the school's.
    QSettings own = scuola::archivio();
    EXPECT_EQ(scuola::caricaImpostazioni(own), (Impostazioni{30, Livello::Primo, true, false}))
        << "the user's own values are still there";
}

// The dialog shows the fixed values greyed with "scelto dalla scuola" beside them; OK keeps
// the user's own values under them, and "Valori normali" leaves them as the school set them.
TEST_F(SchoolFile, TheDialogShowsFixedValuesGreyedAndKeepsTheUsersOwn) {
    writeUserFile("[General]\ndurata=30\nlivello=1\nsuoni=true\nlavagnaDopoErrore=false\n");
    writeSchoolFile("[fissate]\ndurata=10\nlavagnaDopoErrore=true\n");
    onNextModal([](QWidget* modal) {
        const Controls c = controlsOf(modal);
        EXPECT_EQ(c.durata->currentText(), "10 minuti");
        // The fixed controls show the school's value and are disabled, while the free ones stay
        // enabled.
        EXPECT_FALSE(c.durata->isEnabled());
        EXPECT_TRUE(c.lavagna->isChecked());
        EXPECT_FALSE(c.lavagna->isEnabled());
        EXPECT_TRUE(c.livello->isEnabled());
        EXPECT_TRUE(c.suoni->isEnabled());
        for (const char* name : {"scuolaDurata", "scuolaLavagna"}) {
            auto* note = modal->findChild<QLabel*>(name);
            ASSERT_NE(note, nullptr) << name;
            // The note label is visible only beside a fixed control, and each note carries its own
            // accessible name and description.
            EXPECT_TRUE(note->isVisible()) << name;
            EXPECT_EQ(note->text(), "scelto dalla scuola");
            EXPECT_FALSE(note->accessibleName().isEmpty());
            EXPECT_FALSE(note->accessibleDescription().isEmpty());
        }
        for (const char* name : {"scuolaLivello", "scuolaSuoni"}) {
            auto* note = modal->findChild<QLabel*>(name);
            ASSERT_NE(note, nullptr) << name;
            EXPECT_FALSE(note->isVisible()) << name;
        }
        QTest::mouseClick(modal->findChild<QPushButton*>("predefinite"), Qt::LeftButton);
        // "predefinite" leaves the fixed durata and lavagna as the school set them, and resets the
        // free livello to 3.
        EXPECT_EQ(c.durata->currentText(), "10 minuti");
        EXPECT_TRUE(c.lavagna->isChecked());
        EXPECT_EQ(c.livello->currentData().toInt(), 3);
        c.livello->setCurrentIndex(c.livello->findData(2));
        c.suoni->setChecked(false);
        QTest::mouseClick(modal->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    EXPECT_TRUE(scuola::modificaImpostazioni(nullptr));
    QSettings own = scuola::archivio();
    // The user's store keeps its own durata 30 and lavagna false under the fixed controls, and
    // gains the new livello 2 and suoni false.
    EXPECT_EQ(scuola::caricaImpostazioni(own), (Impostazioni{30, Livello::Secondo, false, false}));
    // The merged result shows the school's 10 minutes and lavagna on over the user's new livello
    // and suoni.
    EXPECT_EQ(scuola::caricaImpostazioni(), (Impostazioni{10, Livello::Secondo, false, true}));
}

// ---- Help and about -------------------------------------------------------------------

// The page's own worked example must come out as it says.
TEST(Help, PageExplainsSignsBracketsOrderAndRecord) {
    // The window is built but never shown, which is enough to read its text.
    auto window = std::make_unique<scuola::ComeSiGioca>();
    EXPECT_EQ(window->windowTitle(), "Come si gioca");
    auto* browser = window->findChild<QTextBrowser*>("testoAiuto");
    ASSERT_TRUE(browser);
    // With openLinks off, a clicked link does not navigate the browser away from the page.
    EXPECT_FALSE(browser->openLinks()) << "a help page, not a browser";
    const QString text = browser->toPlainText();
    for (const char* needed : {"Invio", "( )", "[ ]", "{ }", "più", "meno", "per", "diviso",
                               "punteggio", "record", "Nuovo calcolo", "Exit", "15 minuti"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(needed))) << needed;
    const qsizetype tonde = text.indexOf("dentro le tonde");
    const qsizetype quadre = text.indexOf("dentro le quadre");
    const qsizetype graffe = text.indexOf("dentro le graffe");
    // indexOf returns -1 when text is missing. Requiring tonde >= 0 and a strict order also proves
    // that quadre and graffe were found.
    EXPECT_TRUE(tonde >= 0 && tonde < quadre && quadre < graffe) << "the order of the brackets";

    EXPECT_TRUE(text.contains("2+[3x2+(5-1)]"));
    // The page writes the sum with x and square brackets, while this call uses * and round ones.
    // 3*2 = 6, 5-1 = 4, 6+4 = 10, and 2+10 = 12, which the page must state as "fa 12".
    EXPECT_EQ(engine::risolvi("2+(3*2+(5-1))"), "12");
    EXPECT_TRUE(text.contains(QString::fromUtf8("fa 12")));

    // Short sentences: none longer than 25 words.
    const QStringList sentences = text.split(QRegularExpression("[.!?:\\n]"));
    for (const QString& sentence : sentences)
        EXPECT_LE(sentence.split(' ', Qt::SkipEmptyParts).size(), 25) << sentence.toStdString();
}

// La lavagna, the settings and the progress window, each in a few words a child knows.
TEST(Help, PageTellsOfLaLavagnaTheSettingsAndTheProgressWindow) {
    auto window = std::make_unique<scuola::ComeSiGioca>();
    const QString text = window->findChild<QTextBrowser*>("testoAiuto")->toPlainText();
    for (const char* heading : {"La lavagna", "Le impostazioni", "I miei progressi"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading) + '\n')) << heading;
    for (const char* needed :
         {"Ctrl+L", "passaggi", "non lo copre", "Impostazioni", "quanto dura", "livello", "suoni",
          "scelto dalla scuola", "Progressi e classifica", "classifica", "verdi", "rosse"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(needed))) << needed;
    // The window that opens them is named as its menu names it.
    EXPECT_TRUE(text.contains("menu Scuola"));
}

TEST(Help, OneWindowPerParentRaisedAgainAndClosedByEscape) {
    QWidget parent;
    scuola::ComeSiGioca* first = scuola::mostraAiuto(&parent);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    first->close();
    EXPECT_FALSE(first->isVisible());
    // A second call for the same parent shows the same window again rather than creating a new
    // one.
    EXPECT_EQ(scuola::mostraAiuto(&parent), first) << "F1 twice made two windows";
    EXPECT_TRUE(first->isVisible());
    // Escape hides the window, just as close() did above.
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());
}

TEST(About, TitleVersionLicenceAndWhatTheGameIs) {
    EXPECT_EQ(scuola::titoloInformazioni(), "Informazioni su Gioca con le quorvani");
    const QString text = scuola::testoInformazioni();
    // QUORVANI_VERSION is a string literal supplied at build time, joined to "Versione " by
    // literal concatenation.
    EXPECT_TRUE(text.contains(QStringLiteral("Versione " QUORVANI_VERSION))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Licenza: " QUORVANI_LICENSE)));
    EXPECT_TRUE(text.contains("Gioca con le quorvani"));
    EXPECT_TRUE(text.contains("parentesi"));

    QString shownTitle, shownText;
    // The lambda captures by reference, which holds because mostraInformazioni blocks until
    // accept() closes the box, while shownTitle and shownText are still alive.
    onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        shownTitle = box->windowTitle();
        shownText = box->text();
        EXPECT_EQ(box->buttons().size(), 1) << "an about box has one button";
        box->accept();
    });
    scuola::mostraInformazioni(nullptr);
    EXPECT_EQ(shownTitle, scuola::titoloInformazioni());
    EXPECT_EQ(shownText, text);
}

// ---- Accessibility and scale ---------------------------------------------------------------

void expectAccessible(QWidget* top) {
    // Only buttons, combo boxes, text browsers and the two named labels are checked. Other
    // widgets, such as containers, are skipped.
    for (QWidget* w : top->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QTextBrowser*>(w) || w->objectName() == "nota" ||
                             w->objectName() == "spiegazioneLivello";
        if (!control)
            continue;
        // The class name and object name go into the trace, so a failure names the widget that
        // lacks a name or description.
        SCOPED_TRACE(w->metaObject()->className() + std::string(" ") +
                     w->objectName().toStdString());
        EXPECT_FALSE(w->accessibleName().isEmpty());
        EXPECT_FALSE(w->accessibleDescription().isEmpty());
    }
    // The window itself must also carry an accessible name and description.
    EXPECT_FALSE(top->accessibleName().isEmpty());
    EXPECT_FALSE(top->accessibleDescription().isEmpty());
}

TEST(Accessibility, EveryControlHasANameAndADescription) {
    scuola::ImpostazioniDialog dialog(Impostazioni{});
    expectAccessible(&dialog);
    scuola::ComeSiGioca help;
    expectAccessible(&help);
}

// The windows hold only text and standard controls; rendered at the screen's scale they are
// drawn at full resolution (this program runs a second time under QT_SCALE_FACTOR=2).
TEST(Scale, WindowsRenderAtTheScreensPixelRatio) {
    const qreal ratio = qApp->devicePixelRatio();
    // Only the run under QT_SCALE_FACTOR=2 pins the ratio. In other runs, the app's own ratio is
    // simply used as the reference.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
        EXPECT_EQ(ratio, 2.0);
    }
    scuola::ImpostazioniDialog dialog(Impostazioni{});
    scuola::ComeSiGioca help;
    for (QWidget* w : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&help)}) {
        w->show();
        // grab() renders at the device pixel ratio, so the width in pixels is the logical width
        // times the ratio. For example, a 300-wide window at ratio 2 gives 600.
        const QPixmap picture = w->grab();
        EXPECT_EQ(picture.devicePixelRatio(), ratio);
        EXPECT_EQ(picture.width(), qRound(w->width() * ratio));
        w->close();
    }
}

// ---- Command line ------------------------------------------------------------------------

struct Parsed {
    scuola::Riga riga;
    std::string out;
    std::string err;
};

// The program name is prepended as the first argument, as argv[0] would have it, so the rows list
// only the options.
Parsed parse(QStringList args) {
    args.prepend("quorvani");
    std::ostringstream out, err;
    // leggiRiga writes to the given streams, and their text is collected into the result after it
    // returns.
    Parsed p{scuola::leggiRiga(args, out, err), {}, {}};
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CommandLine, HelpAndVersionPrintAndEnd) {
    for (const char* help : {"--help", "-h", "-help"}) {
        SCOPED_TRACE(help);
        const Parsed p = parse({help});
        // An esci value of 0 means the run prints and ends with code 0 instead of starting a game.
        EXPECT_EQ(p.riga.esci, 0);
        EXPECT_EQ(p.out, scuola::uso().toStdString());
        EXPECT_EQ(p.err, "");
    }
    const std::string usage = scuola::uso().toStdString();
    for (const char* option :
         {"--minuti N", "--livello L", "--senza-suoni", "--mirato", "--version", "-h",
          "--scheda FILE", "--esercizi N", "--codice N", "--soluzioni"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    const Parsed v = parse({"--version"});
    EXPECT_EQ(v.riga.esci, 0);
    EXPECT_EQ(v.out, "quorvani " QUORVANI_VERSION "\n");
    // --help ends the run with 0 even when it follows other valid options.
    EXPECT_EQ(parse({"--minuti", "5", "--help"}).riga.esci, 0);
}

TEST(CommandLine, ChoicesForThisRun) {
    struct Row {
        QStringList args;
        Impostazioni expected; // on top of the defaults
    };
    // "--minuti 5 --minuti 20" shows that the last value wins. The -platform row gives the
    // defaults because level 3 is already the default, and the Qt options raise no error.
    const Row rows[] = {
        {{}, {}},
        {{"--minuti", "5"}, {5, Livello::Terzo, true, false}},
        {{"--minuti=30"}, {30, Livello::Terzo, true, false}},
        {{"-minuti", "10"}, {10, Livello::Terzo, true, false}},
        {{"--livello", "1"}, {15, Livello::Primo, true, false}},
        {{"--livello", "2", "--senza-suoni"}, {15, Livello::Secondo, false, false}},
        {{"--minuti", "5", "--minuti", "20"}, {20, Livello::Terzo, true, false}},
        {{"--mirato"}, {15, Livello::Terzo, true, false, true}},
        {{"--livello", "1", "-mirato"}, {15, Livello::Primo, true, false, true}},
        // Qt's own options are QApplication's.
        {{"-platform", "offscreen", "--livello", "3"}, {}},
        {{"-reverse"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const Parsed p = parse(row.args);
        // esci has no value, so the run goes on to a game.
        EXPECT_FALSE(p.riga.esci.has_value()) << p.err;
        EXPECT_EQ(p.riga.ritocchi.applica(Impostazioni{}), row.expected);
        EXPECT_EQ(p.out, "");
        EXPECT_EQ(p.err, "");
    }
    // The run's choices go on top of the file's settings and leave the rest alone.
    const Parsed p = parse({"--senza-suoni"});
    // Only suoni is touched, so the file's 20 minutes, Primo and lavagna on pass through
    // unchanged.
    EXPECT_EQ(p.riga.ritocchi.applica({20, Livello::Primo, true, true}),
              (Impostazioni{20, Livello::Primo, false, true}));
}

// --scheda asks for a sheet instead of a game, with its options or their defaults.
TEST(CommandLine, SchedaTakesTheSheetsChoices) {
    EXPECT_FALSE(parse({"--livello", "2"}).riga.scheda.has_value());
    // A file name with a space is taken whole as one argument. Without further options, the sheet
    // gets 20 exercises, no code and no solutions.
    const Parsed normale = parse({"--scheda", "a b.pdf"});
    EXPECT_FALSE(normale.riga.esci.has_value()) << normale.err;
    ASSERT_TRUE(normale.riga.scheda.has_value());
    EXPECT_EQ(normale.riga.scheda->file, "a b.pdf");
    EXPECT_EQ(normale.riga.scheda->quantita, 20);
    EXPECT_EQ(normale.riga.scheda->codice, std::nullopt);
    EXPECT_FALSE(normale.riga.scheda->soluzioni);

    const Parsed scelta = parse({"--scheda=s.pdf", "--livello", "1", "--esercizi", "30", "--codice",
                                 "0042", "--soluzioni"});
    EXPECT_FALSE(scelta.riga.esci.has_value()) << scelta.err;
    ASSERT_TRUE(scelta.riga.scheda.has_value());
    EXPECT_EQ(scelta.riga.scheda->file, "s.pdf");
    EXPECT_EQ(scelta.riga.scheda->quantita, 30);
    // The code "0042" is read as the number 42.
    EXPECT_EQ(scelta.riga.scheda->codice, 42);
    EXPECT_TRUE(scelta.riga.scheda->soluzioni);
    // --livello given with --scheda still goes into ritocchi, so the sheet uses the chosen level
    // too.
    EXPECT_EQ(scelta.riga.ritocchi.applica(Impostazioni{}).livello, Livello::Primo);
    EXPECT_EQ(scelta.out, "");
    EXPECT_EQ(scelta.err, "");
}

// The school's fixed values hold over the command line too: a child who types --minuti 1 in a
// terminal still plays the school's length, and is told so; what the school leaves free the
// command line still chooses.
TEST_F(SchoolFile, FixedValuesHoldOverTheCommandLine) {
    writeUserFile("[General]\ndurata=30\nlivello=1\n");
    writeSchoolFile("[fissate]\ndurata=10\nsuoni=true\n");
    const Parsed p = parse({"--minuti", "5", "--livello", "2", "--senza-suoni"});
    ASSERT_FALSE(p.riga.esci.has_value()) << p.err;
    // --minuti 5 and --senza-suoni give way to the school's 10 minutes and sounds on, while the
    // free --livello 2 still applies.
    const Impostazioni game = scuola::impostazioniDellaPartita(p.riga.ritocchi);
    EXPECT_EQ(game.durata, 10);
    EXPECT_EQ(game.livello, Livello::Secondo);
    EXPECT_TRUE(game.suoni);
    // nonValgono returns one line per option that the fixed values overrule, and an empty string
    // when there are none.
    EXPECT_EQ(p.riga.ritocchi.nonValgono(scuola::caricaFissate()),
              "quorvani: --minuti non vale: la durata è scelta dalla scuola.\n"
              "quorvani: --senza-suoni non vale: i suoni sono scelti dalla scuola.\n");
    // Asking for what the school fixed anyway is no conflict; without a school file the
    // command line has its way.
    EXPECT_EQ(parse({"--minuti", "10"}).riga.ritocchi.nonValgono(scuola::caricaFissate()), "");
    QFile::remove(schoolFile());
    // Once the school file is gone, the same choices apply in full, so durata is 5.
    EXPECT_EQ(scuola::impostazioniDellaPartita(p.riga.ritocchi).durata, 5);
    EXPECT_EQ(p.riga.ritocchi.nonValgono(scuola::caricaFissate()), "");
}

TEST(CommandLine, MistakesSayWhatIsWrongInItalianAndEndWithTwo) {
    struct Row {
        QStringList args;
        const char* message;
    };
    // "--" ends option parsing, so "--help" after it is a stray argument. An empty "--scheda="
    // gets its own message, unlike a missing value.
    const Row rows[] = {
        {{"--boh"}, "quorvani: opzione sconosciuta: --boh\n"},
        {{"-x"}, "quorvani: opzione sconosciuta: -x\n"},
        {{"--minuti"}, "quorvani: manca il valore dopo --minuti\n"},
        {{"--livello", "2", "--livello"}, "quorvani: manca il valore dopo --livello\n"},
        {{"--minuti", "7"}, "quorvani: --minuti vuole 5, 10, 15, 20 o 30, non «7»\n"},
        {{"--minuti", "quindici"}, "quorvani: --minuti vuole 5, 10, 15, 20 o 30, non «quindici»\n"},
        {{"--minuti", "-5"}, "quorvani: --minuti vuole 5, 10, 15, 20 o 30, non «-5»\n"},
        {{"--minuti="}, "quorvani: --minuti vuole 5, 10, 15, 20 o 30, non «»\n"},
        {{"--livello", "4"}, "quorvani: --livello vuole 1, 2 o 3, non «4»\n"},
        {{"--livello", "Primo"}, "quorvani: --livello vuole 1, 2 o 3, non «Primo»\n"},
        {{"--senza-suoni=no"}, "quorvani: --senza-suoni non vuole un valore\n"},
        {{"--mirato=1"}, "quorvani: --mirato non vuole un valore\n"},
        {{"partita"}, "quorvani: argomento non previsto: «partita»\n"},
        {{"--", "--help"}, "quorvani: argomento non previsto: «--help»\n"},
        {{"--scheda"}, "quorvani: manca il valore dopo --scheda\n"},
        {{"--scheda="}, "quorvani: --scheda vuole il nome del file PDF da scrivere\n"},
        {{"--scheda", "s.pdf", "--esercizi", "25"},
         "quorvani: --esercizi vuole 10, 20 o 30, non «25»\n"},
        {{"--scheda", "s.pdf", "--codice", "10000"},
         "quorvani: --codice vuole un numero da 1 a 9999, non «10000»\n"},
        {{"--esercizi", "10"}, "quorvani: --esercizi vale solo con --scheda\n"},
        {{"--minuti", "5", "--soluzioni"}, "quorvani: --soluzioni vale solo con --scheda\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        const Parsed p = parse(row.args);
        // Every mistake asks for the error exit code; the process test below sees it as 2.
        EXPECT_EQ(p.riga.esci, scuola::kUscitaErrore);
        EXPECT_EQ(p.out, "");
        // The message already ends with a newline, and one more is added, so an empty line
        // separates it from the usage text.
        EXPECT_EQ(p.err, std::string(row.message) + "\n" + scuola::uso().toStdString());
    }
}

// The real thing: a program that reads its command line like the game, run as a process with
// no display and a private config folder.
class CommandLineProcess : public testing::Test {
  protected:
    struct Result {
        int code;
        QString out;
        QString err;
    };

    // systemEnvironment() copies this process's environment, so XDG_CONFIG_DIRS still points at
    // main's private folder. The display variables are removed so the child cannot reach a
    // display.
    Result run(const QStringList& args) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config_.path());
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
        // QUORVANI_RIGA_PROVA is supplied at build time as the path of the program to start.
        process.start(QUORVANI_RIGA_PROVA, args);
        // The 20-second limit turns a hang into a failed expectation. Opening a FIFO for reading,
        // for example, blocks until some writer appears.
        EXPECT_TRUE(process.waitForFinished(20000));
        // A crash shows here as an exit status other than NormalExit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // config_ is a new temporary folder for each test, because GoogleTest builds a new fixture
    // object per test.
    QString configFile() const { return config_.filePath("quorvani/quorvani.conf"); }

    QTemporaryDir config_;
};

// Whatever a prankster leaves where the settings file should be, the run starts at once with
// the defaults, and the odd thing is moved aside instead of being opened.
TEST_F(CommandLineProcess, AnOddThingInPlaceOfTheSettingsFileNeitherHangsNorIsRead) {
    struct Row {
        const char* kind;
        std::function<bool(const QString&)> make;
    };
    // Each maker returns true when it managed to create its kind of object at the settings path.
    // The device link reads endlessly, and the self-link cannot be resolved.
    const std::vector<Row> rows = {
        {"FIFO", [](const QString& p) { return ::mkfifo(p.toLocal8Bit().constData(), 0600) == 0; }},
        {"folder", [](const QString& p) { return QDir().mkpath(p); }},
        {"link to a device", [](const QString& p) { return QFile::link("/dev/zero", p); }},
        {"link that loops", [](const QString& p) { return QFile::link(p, p); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Clearing the folder removes the previous row's object and its moved-aside copy, so each
        // row counts only its own.
        QDir(config_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(config_.filePath("quorvani")));
        ASSERT_TRUE(row.make(configFile()));
        const Result result = run({});
        EXPECT_EQ(result.code, 0) << result.err.toStdString();
        // The program prints the settings it would play with; these are the defaults.
        EXPECT_EQ(result.out, "durata=15 livello=3 suoni=1 lavagna=0 mirato=0 standard=1\n");
        // QDir::System and QDir::Hidden also list FIFOs, device files and broken links, which the
        // default filters leave out.
        const QStringList aside = QDir(config_.filePath("quorvani"))
                                      .entryList({"quorvani-estraneo-*.conf"},
                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        EXPECT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    }
}

TEST_F(CommandLineProcess, ExitCodesAndStreams) {
    const Result help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    // "-h" must print exactly the same text as --help.
    EXPECT_TRUE(help.out.startsWith("Uso: quorvani [opzioni]")) << help.out.toStdString();
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(run({"-h"}).out, help.out);

    const Result version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "quorvani " QUORVANI_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const Result unknown = run({"--colore", "rosso"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.out, "");
    // The error message, an empty line and then the usage text all go to standard error, and
    // nothing goes to standard output.
    EXPECT_TRUE(unknown.err.startsWith("quorvani: opzione sconosciuta: --colore\n\nUso: quorvani"))
        << unknown.err.toStdString();

    const Result bad = run({"--minuti", "45"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_TRUE(bad.err.startsWith(QString::fromUtf8("quorvani: --minuti vuole 5, 10, 15, 20 o "
                                                     "30, non «45»\n\nUso:")))
        << bad.err.toStdString();
}

// The run's choices sit on top of the file and never reach it.
TEST_F(CommandLineProcess, ChoicesHoldForThisRunOnly) {
    const Result plain = run({});
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.out, "durata=15 livello=3 suoni=1 lavagna=0 mirato=0 standard=1\n");
    // A run with no settings file reads only the defaults and must not create the file.
    EXPECT_FALSE(QFile::exists(configFile())) << "reading created the settings file";

    QSettings store(configFile(), QSettings::NativeFormat);
    // This writes the file directly through a store on configFile(), with lavagna on and mirato
    // off.
    ASSERT_TRUE(scuola::salvaImpostazioni(store, Impostazioni{20, Livello::Secondo, true, true}));
    QFile file(configFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const Result chosen = run({"--minuti", "5", "--livello", "1", "--senza-suoni", "--mirato"});
    EXPECT_EQ(chosen.code, 0) << chosen.err.toStdString();
    // The options set durata, livello, suoni and mirato, while lavagna=1 comes from the file
    // underneath them.
    EXPECT_EQ(chosen.out, "durata=5 livello=1 suoni=0 lavagna=1 mirato=1 standard=0\n");
    // A plain run afterwards shows the file's own values, so the options did not carry over.
    EXPECT_EQ(run({}).out, "durata=20 livello=2 suoni=1 lavagna=1 mirato=0 standard=0\n");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes of the file are compared with the copy taken before both runs.
    EXPECT_EQ(file.readAll(), before);
}

} // namespace

int main(int argc, char** argv) {
    // A private config folder for the whole program, set before Qt first looks for it.
    QTemporaryDir config;
    // Qt reads these variables when it first locates settings folders, so they are set before
    // QApplication is built.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // And a private system folder, so that no school's file of this machine reaches a test.
    QTemporaryDir system;
    qputenv("XDG_CONFIG_DIRS", system.path().toUtf8());
    // The offscreen platform is used unless the caller chose one, such as the second run under
    // QT_SCALE_FACTOR=2.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication removes the Qt options it recognizes from argc and argv before GoogleTest
    // parses what is left.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Both temporary folders live until main returns, so they are removed only after every test
    // has run.
    return RUN_ALL_TESTS();
}
