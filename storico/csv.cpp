/*
 * Builds the CSV export of one player's games: campoCsv escapes and quotes a text field,
 * decimaleCsv writes a share with one decimal comma, and Letture::csv reads the player's games
 * ordered by end time and id, joining one line per game with the semicolon separator. The outcome
 * of the read, through sql::dopoLettura, goes to errore_, while the text built so far is still
 * returned.
 */
#include "storico/csv.h"

#include "storico/letture.h"
#include "storico/sql.h"
#include "testo/nome.h"
#include "testo/numeri.h"

#include <cmath>

namespace storico {

std::string campoCsv(std::string_view campo, bool comeTesto) {
    std::string value;
    // The apostrophe is added before the quoting check, so a quoted field keeps it inside the
    // quotes: "-3" with comeTesto gives '-3.
    if (comeTesto && !campo.empty() &&
        std::string_view("=+-@\t\r").find(campo.front()) != std::string_view::npos)
        value = "'";
    value += campo;
    // A comma is quoted too: a spreadsheet told to split at commas as well keeps the field.
    const bool quote = value.find_first_of(";,\"\r\n") != std::string::npos ||
                       testo::senzaSpaziAiLati(value).size() != value.size();
    if (!quote)
        return value;
    std::string out = "\"";
    for (char c : value) {
        // Each quote is doubled inside the quotes: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string decimaleCsv(double valore) {
    // Rounding to tenths once, before splitting whole and decimal, keeps 99.96 as "100,0"; 83.333
    // gives 833 tenths, "83,3". A value under 0.05 in size, such as -0.04, rounds to 0 and prints
    // "0,0" with no minus.
    const long long tenths = std::llround(valore * 10.0);
    const long long whole = (tenths < 0 ? -tenths : tenths) / 10;
    return (tenths < 0 ? "-" : "") + testo::numero(whole) + ',' +
           static_cast<char>('0' + (tenths < 0 ? -tenths : tenths) % 10);
}

std::string Letture::csv(const std::string& chiave) {
    // The byte order mark tells spreadsheets that the text is UTF-8; the semicolons and the
    // decimal commas are what a spreadsheet with Italian settings opens without asking.
    std::string out = "\xEF\xBB\xBF"
                      "Data;Ora;Giocatore;Esatte;Sbagliate;Totale;Durata (minuti);Livello;"
                      "Tempo di gioco (secondi);Esatte (%)\r\n";
    // Without an open connection only the header line comes back.
    if (!db_)
        return out;
    sql::Query q(db(),
                 "SELECT fine_locale, nome, esatte, errate, totale, durata_minuti, livello,"
                 " secondi FROM partite WHERE chiave=? ORDER BY fine_utc, id",
                 chiave);
    errore_ = sql::dopoLettura(db(), q.perOgniRiga([&](const sql::Query& r) {
        const std::string locale = r.testo(0);
        const long long totale = r.intero(4);
        // A game with no total gets an empty share field rather than a division by zero.
        const std::string share = totale > 0
                                      ? decimaleCsv(100.0 * static_cast<double>(r.intero(2)) /
                                                    static_cast<double>(totale))
                                      : std::string();
        const char sep = kSeparatoreCsv;
        // The date is the first 10 characters of fine_locale and the time the 5 from position 11,
        // empty when the text is shorter than 16; only the player's name is escaped as text, and
        // the seconds are rounded to a whole number.
        out += campoCsv(locale.substr(0, 10), false) + sep +
               campoCsv(locale.size() >= 16 ? locale.substr(11, 5) : "", false) + sep +
               campoCsv(r.testo(1)) + sep + testo::numero(r.intero(2)) + sep +
               testo::numero(r.intero(3)) + sep + testo::numero(totale) + sep +
               testo::numero(r.intero(5)) + sep + testo::numero(r.intero(6)) + sep +
               testo::numero(std::llround(r.reale(7))) + sep + campoCsv(share, false) + "\r\n";
    }));
    return out;
}

} // namespace storico
