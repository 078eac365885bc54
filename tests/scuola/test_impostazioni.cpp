// The settings file of the user, the school's fixed values and the settings dialog.
#include "scuola_test.h"

namespace {

using namespace scuola_test;

TEST_F(SettingsFile, LivesInOneFileUnderTheConfigFolder) {
    EXPECT_EQ(scuola::fileImpostazioni(), userFile());
    // SetUp removed the user file, so this load reads no file at all.
    EXPECT_EQ(scuola::caricaImpostazioni(), Impostazioni{}) << "no file gives the defaults";
    EXPECT_FALSE(QFile::exists(userFile())) << "reading must not create the file";

    // The fields go in the order durata, livello, suoni, lavagnaDopoErrore, mirato, as the
    // expected lines below show. Lists of four values leave mirato at its default, false.
    const Impostazioni scelte{5, Livello::Primo, false, true, true};
    ASSERT_TRUE(scuola::salvaImpostazioni(scelte));
    EXPECT_EQ(scuola::caricaImpostazioni(), scelte);
    const QByteArray text = readUserFile();
    // The file keeps the level as its number (Primo is 1) and the flags as the words true and
    // false.
    for (const char* line :
         {"durata=5", "livello=1", "suoni=false", "lavagnaDopoErrore=true", "mirato=true"})
        EXPECT_TRUE(text.contains(line)) << line << " not in\n" << text.toStdString();
    // The config folder itself must hold no files. All that is written goes inside its quorvani
    // subfolder.
    EXPECT_EQ(QDir(configHome()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0)
        << "a second file beside the folder";
}

TEST_F(SettingsFile, EveryChoiceSurvivesTheFile) {
    // Every offered length is paired with all three levels and both flag values, with lavagna
    // always opposite to suoni and mirato. Each combination is saved, loaded back and compared, so
    // no value is lost in the file.
    for (const int durata : game::kDurate)
        for (const int livello : {1, 2, 3})
            for (const bool flag : {false, true}) {
                // The numbers 1 to 3 are all levels, so livelloDaNumero's result is dereferenced
                // without a check.
                const Impostazioni scelte{durata, *game::livelloDaNumero(livello), flag, !flag,
                                          flag};
                ASSERT_TRUE(scuola::salvaImpostazioni(scelte));
                EXPECT_EQ(scuola::caricaImpostazioni(), scelte);
            }
}

// Files spoiled by hand or by another program: each bad value reads as its default, the
// good ones are kept, and nothing is shown or rewritten.
TEST_F(SettingsFile, ForeignValuesFallBackToTheDefaults) {
    // One case: a label for the trace, the raw bytes of the file, and what a load must give.
    struct Row {
        const char* name;
        QByteArray content;
        Impostazioni expected;
    };
    // Keys fall back one by one. With durata=7 and livello=1, the 7 is not an offered length and
    // reads as 15, while the good level 1 is kept. The garbage row passes its length, 18, to
    // QByteArray because it starts with a zero byte, where a plain C string would end.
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
    // Each row overwrites the same user file, so no row inherits what an earlier row wrote.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeUserFile(row.content);
        EXPECT_EQ(scuola::caricaImpostazioni(), row.expected);
        // The bytes after the load must match what was written, so a load never repairs or
        // rewrites a spoilt file.
        EXPECT_EQ(readUserFile(), row.content) << "reading changed the file";
    }
    // No top-level widget may be left at all, so a fallback must not show a message box.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0) << "a message box was left open";
}

// Values put into a store in this run keep their types until the file is read again.
TEST(SettingsStore, ValuesOfAnyTypeReadAsTextOrAsForeign) {
    // A store on a temporary file, kept apart from the user file, and read through the overload of
    // caricaImpostazioni that takes a store.
    QTemporaryDir dir;
    QSettings store(dir.filePath("prova.conf"), QSettings::NativeFormat);
    // Values set in this run keep their own types, int and bool here. These types are accepted and
    // read back as set.
    store.setValue("durata", 10);
    store.setValue("livello", 2);
    store.setValue("suoni", false);
    store.setValue("lavagnaDopoErrore", true);
    store.setValue("mirato", true);
    EXPECT_EQ(scuola::caricaImpostazioni(store),
              (Impostazioni{10, Livello::Secondo, false, true, true}));

    // Each key now holds a type that is refused: a list, a double, a byte array or a null value.
    // Every field falls back to its default, even 2.0 and 1.0, whose numbers would otherwise be
    // valid.
    store.setValue("durata", QStringList{"5", "10"});
    store.setValue("livello", 2.0);
    store.setValue("suoni", QByteArray("false"));
    store.setValue("lavagnaDopoErrore", QVariant());
    store.setValue("mirato", 1.0);
    EXPECT_EQ(scuola::caricaImpostazioni(store), Impostazioni{});
}

TEST(SettingsStore, SavingWhereNoFileCanBeWrittenSaysSo) {
    QTemporaryDir dir;
    // The file "un-file" takes the place of the folder the store needs, so the settings file below
    // it can never be created.
    QFile blocker(dir.filePath("un-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder of the settings file is a plain file: nothing can be written there.
    QSettings store(dir.filePath("un-file/quorvani.conf"), QSettings::NativeFormat);
    // The store overload reports failure through its return value, and here it must give false.
    EXPECT_FALSE(scuola::salvaImpostazioni(store, Impostazioni{5, Livello::Primo, true, false}));
}

// ---- Settings dialog --------------------------------------------------------------------

struct Controls {
    // Each pointer is found by object name and is null when that name is missing.
    QComboBox* durata;
    QComboBox* livello;
    QCheckBox* suoni;
    QCheckBox* lavagna;
    QCheckBox* mirato;
    QLabel* spiegazione;
    QLabel* nota;
};

// findChild searches all descendants, so the controls are found wherever the dialog's layout puts
// them.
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
    EXPECT_EQ(lengths, (QStringList{"5 minuti", "10 minuti", "15 minuti", "20 minuti", "30 minuti",
                                    "senza limite"}));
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
    // The & marks the mnemonic letter: Alt+D and Alt+L move focus to the length and level boxes.
    EXPECT_TRUE(labels.contains("&Durata della partita"));
    EXPECT_TRUE(labels.contains("&Livello"));
    EXPECT_TRUE(c.nota->text().contains("prossima partita")) << c.nota->text().toStdString();

    // The defaults: 15 minutes, Terzo, sounds on, lavagna and training off.
    EXPECT_EQ(c.durata->currentText(), "15 minuti");
    // Each level item carries its number as item data: 3 for Terzo, the default.
    EXPECT_EQ(c.livello->currentData().toInt(), 3);
    EXPECT_TRUE(c.suoni->isChecked());
    EXPECT_FALSE(c.lavagna->isChecked());
    EXPECT_FALSE(c.mirato->isChecked());
    // The explanation label follows the current level, and Terzo's mentions the curly brackets
    // (graffe).
    EXPECT_TRUE(c.spiegazione->text().contains("graffe"));
}

TEST(SettingsDialog, CollectsEachChoiceAndRestoresTheDefaults) {
    scuola::ImpostazioniDialog dialog(Impostazioni{});
    const Controls c = controlsOf(&dialog);
    // The length changes first and alone, so scelte() shows every other field still at its
    // default.
    c.durata->setCurrentIndex(c.durata->findText("30 minuti"));
    EXPECT_EQ(dialog.scelte(), (Impostazioni{30, Livello::Terzo, true, false}));
    // findData picks the level by its number, so 1 selects Primo whatever the item's text.
    c.livello->setCurrentIndex(c.livello->findData(1));
    EXPECT_TRUE(c.spiegazione->text().contains("tonde")) << "the explanation follows the level";
    EXPECT_FALSE(c.spiegazione->text().contains("quadre"));
    // A mouse click toggles each box as a user would: suoni goes from true to false, lavagna from
    // false to true.
    QTest::mouseClick(c.suoni, Qt::LeftButton);
    QTest::mouseClick(c.lavagna, Qt::LeftButton);
    EXPECT_EQ(dialog.scelte(), (Impostazioni{30, Livello::Primo, false, true}));
    QTest::mouseClick(c.mirato, Qt::LeftButton);
    EXPECT_EQ(dialog.scelte(), (Impostazioni{30, Livello::Primo, false, true, true}));

    auto* predefinite = dialog.findChild<QPushButton*>("predefinite");
    ASSERT_TRUE(predefinite);
    // "predefinite" puts every control back to Impostazioni{}, including mirato, which was just
    // turned on.
    QTest::mouseClick(predefinite, Qt::LeftButton);
    EXPECT_EQ(dialog.scelte(), Impostazioni{});
    // After the reset, the explanation equals the tooltip data of the current level item, so the
    // label takes its text from there.
    EXPECT_EQ(c.spiegazione->text(), c.livello->currentData(Qt::ToolTipRole).toString());
}

TEST(SettingsDialog, SettingsOutsideTheirSetsShowAsDefaults) {
    // 12 is not an offered length and 9 is no level. The dialog shows them as 15 and Terzo, while
    // the two flags keep their values false and true.
    scuola::ImpostazioniDialog dialog(Impostazioni{12, static_cast<Livello>(9), false, true});
    const Controls c = controlsOf(&dialog);
    EXPECT_EQ(c.durata->currentText(), "15 minuti");
    EXPECT_EQ(c.livello->currentData().toInt(), 3);
    EXPECT_EQ(dialog.scelte(), (Impostazioni{15, Livello::Terzo, false, true}));
}

// Through the menu's call: OK writes the file that the next game reads, Annulla leaves it.
TEST_F(SettingsFile, DialogSavesOnOkOnly) {
    // The file starts at 10 minutes, so the dialog's opening value shows that it reads the file.
    ASSERT_TRUE(scuola::salvaImpostazioni(Impostazioni{10, Livello::Secondo, true, false}));

    onNextModal([](QWidget* modal) {
        const Controls c = controlsOf(modal);
        EXPECT_EQ(c.durata->currentText(), "10 minuti") << "the dialog opens on the file";
        c.durata->setCurrentIndex(c.durata->findText("5 minuti"));
        QTest::mouseClick(modal->findChild<QPushButton*>("annulla"), Qt::LeftButton);
    });
    // On Annulla, modificaImpostazioni gives false and the file keeps its 10 minutes, though the
    // dialog had switched to 5.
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
    // On OK it gives true, and the next plain load sees all five chosen values.
    EXPECT_TRUE(scuola::modificaImpostazioni(nullptr));
    EXPECT_EQ(scuola::caricaImpostazioni(), (Impostazioni{5, Livello::Primo, false, true, true}));
}

TEST_F(SchoolFile, IsFoundInTheSystemsSettingsFolders) {
    // SetUp removed both files. With no school file anywhere, the path named is the one in the
    // first folder of XDG_CONFIG_DIRS, and the load gives an empty Fissate.
    EXPECT_EQ(scuola::fileFissate(), schoolFile()) << "none there: the first folder";
    EXPECT_EQ(scuola::caricaFissate(), game::Fissate{});

    // A later folder of the list holds the file: it is read from there.
    QTemporaryDir other;
    QDir().mkpath(other.filePath("quorvani"));
    QFile file(other.filePath("quorvani/quorvani.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[fissate]\nlivello=2\n");
    file.close();
    // The old list is kept so it can be put back at the end. The extra folder is appended after a
    // ':', the separator of XDG_CONFIG_DIRS.
    const QByteArray saved = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", saved + ':' + other.path().toUtf8());
    EXPECT_EQ(scuola::fileFissate(), other.filePath("quorvani/quorvani.conf"));
    EXPECT_EQ(scuola::caricaFissate().livello, Livello::Secondo);
    // The first folder's file, when there is one, comes first, key by key: what it does not
    // fix, a later one may, as the class server's keys are read.
    writeSchoolFile("[fissate]\nlivello=1\n");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[fissate]\nlivello=2\ndurata=20\n");
    file.close();
    // The level comes from the first folder's file, 1 over 2. The length comes from the later
    // file, because the first one does not set it.
    EXPECT_EQ(scuola::caricaFissate().livello, Livello::Primo);
    EXPECT_EQ(scuola::caricaFissate().durata, 20);
    qputenv("XDG_CONFIG_DIRS", saved);
}

TEST_F(SchoolFile, FixedValuesHoldOverTheUsersOwn) {
    // The user's lavagna is false. The school file's [General] sets it true, but that group fixes
    // nothing.
    writeUserFile("[General]\ndurata=30\nlivello=1\nsuoni=true\nlavagnaDopoErrore=false\n");
    // Only the group [fissate] fixes; a spoilt value there leaves the choice to the user.
    writeSchoolFile("[General]\nlavagnaDopoErrore=true\n"
                    "[fissate]\ndurata=10\nsuoni=false\nlivello=sette\n");
    // Fixed here are durata 10 and suoni false. livello=sette is spoilt and so unset, and lavagna
    // appears only under [General], so it is unset too.
    const game::Fissate fissate = scuola::caricaFissate();
    EXPECT_EQ(fissate.durata, 10);
    EXPECT_EQ(fissate.suoni, false);
    EXPECT_FALSE(fissate.livello.has_value());
    EXPECT_FALSE(fissate.lavagnaDopoErrore.has_value());
    // A plain load lays the fixed values over the user's: 10 over 30 and suoni false over true,
    // while level 1 and lavagna false come from the user.
    EXPECT_EQ(scuola::caricaImpostazioni(), (Impostazioni{10, Livello::Primo, false, false}));
    // A load through the user's own store sees no fixed values, so the 30 minutes and suoni true
    // are still there underneath.
    QSettings own = scuola::archivio();
    EXPECT_EQ(scuola::caricaImpostazioni(own), (Impostazioni{30, Livello::Primo, true, false}))
        << "the user's own values are still there";
}

// The dialog shows the fixed values greyed with "scelto dalla scuola" beside them; OK keeps
// the user's own values under them, and "Valori normali" leaves them as the school set them.
TEST_F(SchoolFile, TheDialogShowsFixedValuesGreyedAndKeepsTheUsersOwn) {
    writeUserFile("[General]\ndurata=30\nlivello=1\nsuoni=true\nlavagnaDopoErrore=false\n");
    // The school fixes the length and the lavagna, and leaves level and sounds to the user.
    writeSchoolFile("[fissate]\ndurata=10\nlavagnaDopoErrore=true\n");
    onNextModal([](QWidget* modal) {
        const Controls c = controlsOf(modal);
        EXPECT_EQ(c.durata->currentText(), "10 minuti");
        EXPECT_FALSE(c.durata->isEnabled());
        EXPECT_TRUE(c.lavagna->isChecked());
        EXPECT_FALSE(c.lavagna->isEnabled());
        EXPECT_TRUE(c.livello->isEnabled());
        EXPECT_TRUE(c.suoni->isEnabled());
        // Each fixed control has a label named "scuola" plus the field's name. It shows beside the
        // control only when the school fixes that field.
        for (const char* name : {"scuolaDurata", "scuolaLavagna"}) {
            auto* note = modal->findChild<QLabel*>(name);
            ASSERT_NE(note, nullptr) << name;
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
        // The reset brings the free level back to its default, 3, but the fixed length and lavagna
        // keep the school's values.
        QTest::mouseClick(modal->findChild<QPushButton*>("predefinite"), Qt::LeftButton);
        EXPECT_EQ(c.durata->currentText(), "10 minuti");
        EXPECT_TRUE(c.lavagna->isChecked());
        EXPECT_EQ(c.livello->currentData().toInt(), 3);
        c.livello->setCurrentIndex(c.livello->findData(2));
        c.suoni->setChecked(false);
        QTest::mouseClick(modal->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    EXPECT_TRUE(scuola::modificaImpostazioni(nullptr));
    QSettings own = scuola::archivio();
    // The user's own store gets the new Secondo and suoni false, while 30 minutes and lavagna
    // false stay as they were, untouched under the fixed values.
    EXPECT_EQ(scuola::caricaImpostazioni(own), (Impostazioni{30, Livello::Secondo, false, false}));
    // What the game loads combines the two: 10 and lavagna true from the school, level and sounds
    // from the user.
    EXPECT_EQ(scuola::caricaImpostazioni(), (Impostazioni{10, Livello::Secondo, false, true}));
}

} // namespace
