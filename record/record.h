// The record store: the best score ever reached and the name of its holder, kept
// in "qorv.txt" and "nomqorv.txt" in the program's data directory.
//
// Nothing here throws or stops the game: a directory or file that cannot be had
// reads as an empty record, and a save that cannot be made says why, in Italian,
// for the window to show. Texts in memory are UTF-8; filetext.h gives the bytes
// on disk.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace record {

inline constexpr std::string_view kScoreFileName = "qorv.txt";
inline constexpr std::string_view kNameFileName = "nomqorv.txt";

// Most bytes of a record file that are read. A record file holds one short line;
// anything longer is damage, and a label showing megabytes would freeze the window.
inline constexpr std::size_t kMaxReadBytes = 64 * 1024;

// The environment values that locate the data directory; empty means unset.
struct Environment {
    std::string xdgDataHome;
    std::string home;
};

// XDG_DATA_HOME and HOME of this process.
Environment processEnvironment();

// The record directory, or why there is none.
struct SystemDir {
    std::string dir;   // absolute, with one trailing "/"; empty when it could not be had
    std::string error; // Italian; empty exactly when dir is not
};

// The program's data directory "$XDG_DATA_HOME/quorvani/" (by default
// "$HOME/.local/share/quorvani/"), created with its parents when missing.
// A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
SystemDir GetSystemDir(const Environment& ambiente);

// GetSystemDir for the environment of this process.
SystemDir GetSystemDir();

// The whole text of the file `nomefile` (its first kMaxReadBytes bytes at most),
// as UTF-8; "" when it cannot be read, with the reason in *error when given.
std::string Leggifiletxt(const std::string& nomefile, std::string* error = nullptr);

// The record as the window shows it: the whole text of each file, line end included.
struct Record {
    std::string punti; // caption of lblpunti, from "qorv.txt"
    std::string nome;  // caption of lblnome, from "nomqorv.txt"
    std::string error; // why a file could not be created or read (Italian); empty if all went well
};

// The load step of start-up: creates each record file in `dirsistema` empty when it
// is missing (an existing one is never changed), then reads the score file and then
// the name file. An empty `dirsistema` means there is no record directory: the
// record is empty.
Record load(std::string_view dirsistema);

enum class SaveResult {
    NotARecord, // the score does not beat the record: nothing was written
    Saved,      // both files hold the new record
    Failed,     // the record could not be saved; SaveOutcome::error says why
};

struct SaveOutcome {
    SaveResult result = SaveResult::NotARecord;
    std::string error; // Italian, for the player; empty unless Failed
};

// Points inside a save where a test can make the next step fail, as a full disk would.
enum class SaveStep {
    TempsWritten,  // both new files are written and flushed beside the old ones
    ScoreReplaced, // the score file is replaced; the name file is next
};

// Called at each SaveStep; false makes the save fail there.
using SaveHook = std::function<bool(SaveStep)>;

// The save step of the exit sequence: when the score in `lblScore` is strictly
// greater than the number `lblpunti` begins with, writes `lblScore` and then
// `lblnome1`, each followed by CR LF, over "qorv.txt" and "nomqorv.txt" in
// `dirsistema`. Both numbers are read by engine::leadingNumber and compared as
// doubles. Both new files are written and flushed first, then each replaces its
// old one by a rename: a crash leaves every file whole, old or new (only a crash
// between the two renames pairs the new score with the old holder). When the name
// file cannot be replaced the old score file is put back, so a failed save leaves
// the old record, and the error says which of the two happened.
SaveOutcome save(std::string_view dirsistema, std::string_view lblpunti, std::string_view lblScore,
                 std::string_view lblnome1, const SaveHook& hook = {});

} // namespace record
