// The CSV files of the history and of the class: what a spreadsheet with Italian settings
// opens without asking, and no field it would run as a formula.
#pragma once

#include <string>
#include <string_view>

namespace storico {

// The separator of the CSV files: a semicolon, as spreadsheets expect where the decimal mark
// is a comma (Italian settings among them).
inline constexpr char kSeparatoreCsv = ';';

// One field of a CSV line: quoted as RFC 4180 says when it holds the separator, a comma, a
// quote, a line end or blanks at its ends, quotes doubled; a text that a spreadsheet would
// run as a formula (starting with =, +, -, @, tab or CR) is kept as text by a leading
// apostrophe when `comeTesto`.
std::string campoCsv(std::string_view campo, bool comeTesto = true);

// `valore` with one decimal after a comma, as an Italian spreadsheet reads a number: "83,3".
std::string decimaleCsv(double valore);

} // namespace storico
