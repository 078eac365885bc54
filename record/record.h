// The record store: the best score ever reached and the name of its holder, kept
// in "qorv.txt" and "nomqorv.txt" in the program's data directory.
//
// Nothing here throws or stops the game: a directory or file that cannot be had
// reads as an empty record, and a save that cannot be made says why, in Italian,
// for the window to show. Texts in memory are UTF-8; filetext.h gives the bytes
// on disk.
#pragma once

#include "cartella/cartella.h"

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

// The data directory is the program's data folder, as cartella finds it; these names are
// the ones the window knows it by.
using Environment = cartella::Ambiente;
using SystemDir = cartella::Cartella;

// XDG_DATA_HOME and HOME of this process.
inline Environment processEnvironment() {
    return cartella::ambienteDelProcesso();
}

// The program's data directory "$XDG_DATA_HOME/quorvani/" (by default
// "$HOME/.local/share/quorvani/"), created with its parents when missing.
// A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
inline SystemDir GetSystemDir(const Environment& ambiente) {
    return cartella::trova(ambiente);
}

// GetSystemDir for the environment of this process.
inline SystemDir GetSystemDir() {
    return cartella::trova();
}

// The record as the window shows it: the whole text of each file, line end included.
struct Record {
    std::string punti;  // caption of lblpunti, from "qorv.txt"
    std::string nome;   // caption of lblnome, from "nomqorv.txt"
    std::string errore; // why a file could not be created or read (Italian); empty if all went well
};

// Beside the two record files every copy of the game on the folder shares a lock
// file (a save holds it exclusively, a load shared), and a save writes a journal of
// the new pair before it replaces the first file, so that the pair changes as one.
inline constexpr std::string_view kLockFileName = ".quorvani.lock";
inline constexpr std::string_view kJournalFileName = ".quorvani.journal";

// The load step of start-up: under the folder's lock, finishes a save that a crash
// cut short (or forgets one that had not yet decided anything) and removes what it
// left behind; creates each record file empty when it is missing (an existing one
// is never changed); then reads the score file and then the name file. The pair read
// is always one that a save wrote as a whole. An empty `dirsistema` means there is no
// record directory: the record is empty.
Record load(std::string_view dirsistema);

enum class SaveResult {
    NotARecord, // the score does not beat the record shown at start-up: nothing was written
    Overtaken,  // it does, but another copy of the game has since stored a record at least
                // as high: nothing was written, and there is nothing to tell the player
    Saved,      // both files hold the new record
    Failed,     // the record could not be saved; SaveOutcome::error says why
};

struct SaveOutcome {
    SaveResult result = SaveResult::NotARecord;
    std::string errore; // Italian, for the player; empty unless Failed
};

// The steps of a save, in order. A test hook is asked at each; false makes the action
// that follows it fail as a failing system call would, and a hook that ends the process
// there shows what a crash at that step leaves.
enum class SaveStep {
    Compared,         // the folder is locked and the stored record read again: the save is
                      // decided, nothing is written yet (next: writing the new files)
    TempsWritten,     // both new files are written and flushed beside the old ones (next:
                      // writing the journal)
    JournalWritten,   // the journal is written and flushed under a temporary name (next:
                      // putting it in place, which decides the new record)
    JournalCommitted, // the journal is in place: from here a crash ends in the new record
                      // (next: setting the old score file aside)
    ScoreSetAside,    // the old score file has a temporary name; there is no score file
                      // (next: the new score file takes its place)
    ScoreReplaced,    // the score file is the new one, the name file still the old one
                      // (next: the new name file takes its place)
    NameReplaced,     // both files are the new ones; the journal and the old score file
                      // are still there (next: removing them)
};

// Called at each SaveStep; false makes the save fail there.
using SaveHook = std::function<bool(SaveStep)>;

// The save step of the exit sequence: when the score in `lblScore` is strictly greater
// than the number `lblpunti` begins with (the record shown at start-up) and than the
// number the score file begins with now, writes `lblScore` and then nomeSuUnaRiga of
// `lblnome1`, each followed by CR LF, over "qorv.txt" and "nomqorv.txt" in `dirsistema`.
// Numbers are read by engine::leadingNumber and compared as doubles. The whole
// read-compare-write runs under an exclusive lock on the folder, so of two copies of the
// game that leave at once the later sees the record of the earlier; a copy that holds
// the lock for more than 10 s makes the save fail, saying so. The new files keep the
// mode and, where the user may set it, the group of the old ones. A save cut short by a
// crash is finished by the next load or save; a failed one leaves the old record and
// nothing else, and the error says what failed and why.
SaveOutcome save(std::string_view dirsistema, std::string_view lblpunti, std::string_view lblScore,
                 std::string_view lblnome1, const SaveHook& hook = {});

// save into the folder GetSystemDir found; when it found none, the save fails with the
// reason it gave at start-up as its error.
SaveOutcome save(const SystemDir& cartella, std::string_view lblpunti, std::string_view lblScore,
                 std::string_view lblnome1, const SaveHook& hook = {});

// The name as one line: valid UTF-8 (text that is not is first read as Windows-1252, as
// a record file would be) without any C0 control, DEL or C1 control. Line breaks (CR,
// LF, VT, FF, NEL, U+2028, U+2029) and tabs between words become one blank, so that a
// pasted "Anna\nBruno" reads "Anna Bruno" and not "AnnaBruno"; at either end, or beside
// a blank, they are dropped. Every other control character is dropped: it has no
// visible form, and an escape sequence loses its ESC and shows as the plain text it is.
std::string nomeSuUnaRiga(std::string_view nome);

} // namespace record
