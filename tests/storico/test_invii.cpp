// The games waiting for a class server, each until that server has it.
#include "storico_test.h"

namespace {

using namespace storico_test;

// Three games go in, and none is yet marked for any server, so all three are waiting for "classe".
TEST_F(StoricoTest, AGameWaitsForEachServerUntilThatServerHasCommittedIt) {
    storico::Coda s = storico::Coda::apri(cartella());
    ASSERT_TRUE(
        s.registra(partita("Sole", "2026-03-02 10:00:00", 2, 1, {"1+(1)", "2x3", "[4:2]"})).ok);
    ASSERT_TRUE(s.registra(partita("Luna", "2026-03-02 11:00:00", 0, 0)).ok);
    ASSERT_TRUE(s.registra(partita("Sole", "2026-03-02 12:00:00", 1, 0, {"7"})).ok);

    // Games come back in the order of their row, each with its answers; the third answer of the
    // first Sole game is wrong because that game has only 2 right.
    auto waiting = s.daInviare("classe");
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting[0].partita.nome, "Sole");
    ASSERT_EQ(waiting[0].partita.risposte.size(), 3u);
    EXPECT_EQ(waiting[0].partita.risposte[2].esercizio, "[4:2]");
    EXPECT_FALSE(waiting[0].partita.risposte[2].esatta);
    EXPECT_EQ(waiting[0].partita.totale, 3);
    EXPECT_EQ(waiting[0].partita.fine.locale, "2026-03-02 10:00:00");
    EXPECT_TRUE(looksLikeUuidV4(waiting[0].partita.id));
    EXPECT_TRUE(waiting[1].partita.risposte.empty());
    EXPECT_LT(waiting[0].riga, waiting[1].riga);
    // Paging on from a row.
    EXPECT_EQ(s.daInviare("classe", waiting[0].riga, 1).size(), 1u);
    EXPECT_EQ(s.daInviare("classe", waiting[0].riga, 1)[0].partita.nome, "Luna");

    // Marking the same game a second time succeeds, and the inviate count below stays at 1.
    ASSERT_TRUE(s.segnaInviata(waiting[1].partita.id, "classe").ok);
    ASSERT_TRUE(s.segnaInviata(waiting[1].partita.id, "classe").ok) << "marking twice is no error";
    EXPECT_EQ(s.invii("classe").inviate, 1);
    EXPECT_EQ(s.invii("classe").inAttesa, 2);
    // Marks belong to one server only, so "altro" still has all three games waiting.
    EXPECT_EQ(s.invii("altro").inAttesa, 3);
    EXPECT_EQ(s.daInviare("classe").size(), 2u);

    // A deleted child's games leave no mark behind.
    ASSERT_TRUE(s.segnaInviata(waiting[0].partita.id, "classe").ok);
    // Deleting the key "sole" removes both Sole games and their marks, leaving only Luna's mark in
    // the table.
    ASSERT_TRUE(Letture::apri(cartella()).cancella("sole").ok);
    EXPECT_EQ(s.invii("classe").inviate, 1);
    EXPECT_EQ(s.invii("classe").inAttesa, 0);
    EXPECT_EQ(sqlNumber(file(), "SELECT count(*) FROM inviate"), 1);
}

} // namespace
