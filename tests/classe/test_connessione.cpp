// The server's pieces that need no server: the array literals the answers travel in, and the
// Italian words of a failed login.
#include "classe/connessione.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using classe::Guasto;

// arrayDiTesti writes PostgreSQL array literals: {} for an empty list, and each text in double
// quotes.
TEST(Array, EveryTextComesBackAsItWas) {
    EXPECT_EQ(classe::arrayDiTesti({}), "{}");
    // A null element is a bare NULL, while the word NULL as text stays quoted.
    EXPECT_EQ(classe::arrayDiTesti({std::string("a"), std::nullopt, std::string("NULL")}),
              "{\"a\",NULL,\"NULL\"}");
    // Quote and backslash are preceded by a backslash; braces, commas and single quotes pass
    // unchanged.
    EXPECT_EQ(classe::arrayDiTesti({std::string("x\"y\\z"), std::string("{,} ;'")}),
              "{\"x\\\"y\\\\z\",\"{,} ;'\"}");
}

// libpq's error texts are matched to a Guasto whichever language the server answers in.
TEST(Errori, AFailedLoginIsSaidInItalian) {
    const auto refused = classe::erroreDiConnessione(
        "connection to server on socket \"/tmp/s/.s.PGSQL.5432\" failed: FATAL:  password "
        "authentication failed for user \"pc\"\n",
        true, false);
    EXPECT_EQ(refused.guasto, Guasto::AccessoRifiutato);
    EXPECT_NE(refused.messaggio.find("rifiutato l'accesso"), std::string::npos);
    // dettaglio keeps the original English text while messaggio is in Italian.
    EXPECT_NE(refused.dettaglio.find("password authentication failed"), std::string::npos);
    EXPECT_EQ(classe::erroreDiConnessione("FATAL:  autenticazione con password fallita per "
                                          "l'utente \"pc\"",
                                          true, false)
                  .guasto,
              Guasto::AccessoRifiutato);
    // A password the client never sent counts as a refused login.
    EXPECT_EQ(classe::erroreDiConnessione("fe_sendauth: no password supplied", true, true).guasto,
              Guasto::AccessoRifiutato);
    EXPECT_EQ(classe::erroreDiConnessione("connection to server on socket \"/x\" failed: No such "
                                          "file or directory",
                                          false, false)
                  .guasto,
              Guasto::NonRaggiungibile);
    // An unknown service name in the service file is a case of its own.
    EXPECT_EQ(
        classe::erroreDiConnessione("definition of service \"x\" not found", false, false).guasto,
        Guasto::ServizioIgnoto);
    // A server that is shutting down is unreachable, despite the FATAL prefix.
    EXPECT_EQ(
        classe::erroreDiConnessione("FATAL:  the database system is shutting down", true, false)
            .guasto,
        Guasto::NonRaggiungibile);
    const auto noDb =
        classe::erroreDiConnessione("FATAL:  database \"x\" does not exist", true, false);
    // A missing database is named in the message.
    EXPECT_NE(noDb.messaggio.find("database"), std::string::npos);
}

} // namespace
