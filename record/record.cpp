#include "record/record.h"

#include "cartella/errori.h"
#include "cartella/lettura.h"
#include "engine/engine.h"
#include "record/filetext.h"
#include "testo/utf8.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace record {

namespace {

constexpr std::string_view kNoDirectory = "la cartella dei record non è disponibile";

// Closes the descriptor it owns.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting the errno of a failed close (some file systems report
    // a failed write only here), or 0.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

void appendError(std::string& errors, const std::string& error) {
    if (error.empty())
        return;
    if (!errors.empty())
        errors += "; ";
    errors += error;
}

// What reading a file gave: its first bytes, or why there are none.
std::string cannotRead(const std::string& path, int err) {
    return "Impossibile leggere il file " + path + ": " +
           (err == -1 ? std::string("non è un file normale") : cartella::motivo(err));
}

std::string readText(const std::string& nomefile, std::string* error) {
    const cartella::Letti r = cartella::leggiFile(nomefile, kMaxReadBytes);
    if (r.err != 0) {
        if (error)
            *error = cannotRead(nomefile, r.err);
        return {};
    }
    if (error)
        error->clear();
    return fromFileBytes(r.bytes, r.troncato);
}

// Creates `path` empty when nothing stands there; returns the reason of a failure, or "".
std::string ensureFile(const std::string& path) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    if (errno == EEXIST)
        return {};
    return "Impossibile creare il file " + path + ": " + cartella::motivo(errno);
}

std::string cannotWrite(const std::string& path, const std::string& why) {
    return "Impossibile scrivere il file " + path + ": " + why;
}

// Most bytes of a journal that are read: the two new files and a few lines of its own.
constexpr std::size_t kMaxJournalBytes = 64 * 1024 * 1024;
constexpr std::string_view kJournalHeader = "quorvani journal 1\n";
constexpr std::string_view kJournalEnd = "fine\n";
// How long a load or a save waits for another copy of the game to let the folder go.
// A save holds it for a few flushes to the disk; a copy stopped in the middle of one
// must not hang this one's end.
constexpr std::chrono::seconds kLockWait{10};

// The state of one wait for the lock, shared with the thread that waits.
struct LockWait {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    int err = 0;
};

// flock(fd, how), waiting at most kLockWait; returns 0 or the errno of the failure,
// EWOULDBLOCK when the wait ran out. The kernel wakes a waiter the moment the lock is
// free, which polling would not do against a copy that saves in a loop, so the wait
// is a blocking flock in a thread of its own. When the wait runs out that thread stays
// blocked on a second descriptor of the same open file; once the caller has closed its
// own, the lock, when it comes, is let go with that descriptor.
int lockWithin(int fd, int how) {
    for (;;) {
        if (::flock(fd, how | LOCK_NB) == 0)
            return 0;
        if (errno != EINTR)
            break;
    }
    if (errno != EWOULDBLOCK)
        return errno;
    const int waiterFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (waiterFd < 0)
        return errno;
    auto wait = std::make_shared<LockWait>();
    try {
        std::thread([wait, waiterFd, how] {
            int err = 0;
            while (::flock(waiterFd, how) != 0 && (err = errno) == EINTR)
                err = 0;
            ::close(waiterFd);
            const std::lock_guard<std::mutex> hold(wait->mutex);
            wait->done = true;
            wait->err = err;
            wait->changed.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        ::close(waiterFd);
        return e.code().value() != 0 ? e.code().value() : EAGAIN;
    }
    std::unique_lock<std::mutex> hold(wait->mutex);
    if (!wait->changed.wait_for(hold, kLockWait, [&] { return wait->done; }))
        return EWOULDBLOCK;
    return wait->err;
}

// Moves the thing at `path` in `dir`, which `seen` describes, aside under a dated name
// ("<name>-estraneo-<date>"), as a damaged history is: a folder, a FIFO, a socket, a link or
// a device in place of one of the game's own scratch files would stop every save. Nothing
// is moved when another copy of the game has done it meanwhile: the folder's own lock keeps
// two copies from moving at once. Returns 0 or the errno of the failure.
int setAside(const std::string& dir, const std::string& path, const struct stat& seen) {
    Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // On a disk that cannot lock a folder (NFS), or past a copy that holds it too long, the
    // move goes on unlocked, still only when the thing there is the one seen.
    if (folder.get() >= 0)
        lockWithin(folder.get(), LOCK_EX);
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0 || now.st_ino != seen.st_ino || now.st_dev != seen.st_dev)
        return 0;
    if (::rename(path.c_str(), cartella::percorsoDaParte(path, "estraneo").c_str()) != 0)
        return errno;
    return 0;
}

// The lock on a record folder that every copy of the game takes: shared to read the
// record, exclusive to change it. Let go when the object ends.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Opens the lock file of `dir`, creating it when missing, and takes the lock `how`
    // (LOCK_SH or LOCK_EX); returns 0 or the errno of the failure.
    int take(const std::string& dir, int how) {
        const std::string path = cartella::percorso(dir, kLockFileName);
        // The lock file is only ever a regular file of the game's: anything else there is
        // moved aside before it is opened, and a link is never followed.
        if (struct stat st{}; ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            if (const int err = setAside(dir, path, st))
                return err;
        // On a network disk (NFS) flock becomes a lock of the server's, and an exclusive one
        // is granted only on a file open for writing. A lock file that another user of a
        // shared folder made, or a read-only disk, gives reading only: that is all a local
        // disk's flock needs.
        constexpr int kFlags = O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
        fd_ = ::open(path.c_str(), O_RDWR | kFlags, 0666);
        if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd_ = ::open(path.c_str(), O_RDONLY | kFlags, 0666);
        if (fd_ < 0)
            return errno;
        // Something put there between the look and the opening.
        if (struct stat st{}; ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
            return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return change(how);
    }
    // Changes the lock held to `how`; the change is not atomic, as flock says.
    int change(int how) {
        const int err = lockWithin(fd_, how);
        held_ = err == 0 ? how : 0;
        return err;
    }
    bool held() const { return held_ != 0; }

  private:
    int fd_ = -1;
    int held_ = 0;
};

// The mode and group of a record file, to give to the file that replaces it.
struct Attributes {
    bool known = false; // false: there was no regular file, a new one gets the defaults
    mode_t mode = 0;
    gid_t gid = 0;
};

Attributes attributesOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // Only the permission bits: set-id and sticky bits mean nothing on a text file.
    return {true, st.st_mode & 0777, st.st_gid};
}

// A new record file: its bytes and the attributes of the file it replaces.
struct NewFile {
    std::string bytes;
    Attributes like;
};

// The record pair that a journal decides.
struct Pair {
    NewFile score;
    NewFile name;
};

std::string journalText(const Pair& pair) {
    std::string text(kJournalHeader);
    for (const NewFile* file : {&pair.score, &pair.name}) {
        if (file->like.known)
            text += std::to_string(file->like.mode) + ' ' + std::to_string(file->like.gid);
        else
            text += "- -";
        text += ' ' + std::to_string(file->bytes.size()) + '\n';
        text += file->bytes;
        text += '\n';
    }
    text += kJournalEnd;
    return text;
}

// Reads a decimal number up to `stop`, advancing `pos` past the stop character.
template <typename Number>
bool readField(std::string_view text, std::size_t& pos, char stop, Number& value) {
    const std::size_t end = text.find(stop, pos);
    if (end == std::string_view::npos)
        return false;
    const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, value);
    if (ec != std::errc() || ptr != text.data() + end)
        return false;
    pos = end + 1;
    return true;
}

// The pair of a whole journal; nothing when the text is not one.
std::optional<Pair> parseJournal(std::string_view text) {
    if (text.substr(0, kJournalHeader.size()) != kJournalHeader)
        return std::nullopt;
    std::size_t pos = kJournalHeader.size();
    Pair pair;
    for (NewFile* file : {&pair.score, &pair.name}) {
        if (text.substr(pos, 4) == "- - ") {
            pos += 4;
        } else {
            unsigned mode = 0;
            unsigned long gid = 0;
            if (!readField(text, pos, ' ', mode) || !readField(text, pos, ' ', gid) || mode > 0777)
                return std::nullopt;
            file->like = {true, static_cast<mode_t>(mode), static_cast<gid_t>(gid)};
        }
        std::size_t size = 0;
        if (!readField(text, pos, '\n', size) || size > text.size() - pos ||
            text.size() - pos - size < 1 || text[pos + size] != '\n')
            return std::nullopt;
        file->bytes = std::string(text.substr(pos, size));
        pos += size + 1;
    }
    if (text.substr(pos) != kJournalEnd)
        return std::nullopt;
    return pair;
}

// A new file being written beside the one it will replace; removed unless kept.
class TempFile {
  public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { discard(); }
    const std::string& path() const { return path_; }
    // The file is no longer ours to remove (it has been renamed).
    void keep() { path_.clear(); }
    void discard() {
        if (!path_.empty())
            ::unlink(path_.c_str());
        path_.clear();
    }

    // Writes `file` into a fresh hidden file in `dir` named after `target`, with the
    // mode and (where the user may set it) the group of the file it will replace, and
    // flushes it to the disk; returns errno of a failure, or 0.
    int write(const std::string& dir, std::string_view target, const NewFile& file) {
        static std::atomic<unsigned> counter{0};
        int fd = -1;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
            const std::string hidden = target.front() == '.' ? "" : ".";
            path_ = cartella::percorso(dir, hidden + std::string(target) + "." +
                                                std::to_string(::getpid()) + "-" +
                                                std::to_string(counter++) + "-" +
                                                std::to_string(stamp % 1000000) + ".tmp");
            // Owner-only until the old file's mode is known to allow more: the
            // name of a player whose files are private is never readable by others.
            fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                        file.like.known ? 0600 : 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            const int err = errno;
            path_.clear();
            return err;
        }
        Fd out(fd);
        std::size_t done = 0;
        while (done < file.bytes.size()) {
            const ssize_t n =
                ::write(out.get(), file.bytes.data() + done, file.bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            done += static_cast<std::size_t>(n);
        }
        if (file.like.known) {
            // The group is kept only where the user belongs to it: otherwise the file
            // stays in the user's own group, which is all the system allows.
            if (::fchown(out.get(), static_cast<uid_t>(-1), file.like.gid) != 0 && errno != EPERM)
                return errno;
            if (::fchmod(out.get(), file.like.mode) != 0)
                return errno;
        }
        if (::fsync(out.get()) != 0)
            return errno;
        return out.close();
    }

  private:
    std::string path_;
};

// Makes the renames in `dir` durable. A file system that cannot flush a directory
// has already done what it can, so a failure here does not undo a save.
void syncDirectory(const std::string& dir) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether `name` is a file that a save writes and then renames or removes: a new
// record file (".qorv.txt.<tag>.tmp"), an old score file set aside (the same with
// ".old") or a journal not yet in place (".quorvani.journal.<tag>.tmp").
bool isSaveLeftover(std::string_view name) {
    if (!endsWith(name, ".tmp") && !endsWith(name, ".tmp.old"))
        return false;
    for (const std::string& prefix :
         {"." + std::string(kScoreFileName) + ".", "." + std::string(kNameFileName) + ".",
          std::string(kJournalFileName) + "."}) {
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix)
            return true;
    }
    return false;
}

// The names in `dir` that a save cut short has left.
std::vector<std::string> leftoversIn(const std::string& dir) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder)) {
        if (isSaveLeftover(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    return names;
}

// What stands at `path`: 0 when something does, else the errno of lstat.
int presence(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
}

// The journal of `dir` when one stands there; `damaged` tells one that cannot be read.
std::optional<Pair> readJournal(const std::string& dir, bool* damaged) {
    const cartella::Letti r =
        cartella::leggiFile(cartella::percorso(dir, kJournalFileName), kMaxJournalBytes, false);
    *damaged = false;
    if (r.err == ENOENT)
        return std::nullopt;
    auto pair = r.err == 0 && !r.troncato ? parseJournal(r.bytes) : std::nullopt;
    *damaged = !pair;
    return pair;
}

// Puts the pair of a journal in place of the record files, each file by a rename;
// returns the reason of a failure, or "".
std::string applyPair(const std::string& dir, const Pair& pair) {
    for (const auto& [file, name] :
         {std::pair{&pair.score, kScoreFileName}, std::pair{&pair.name, kNameFileName}}) {
        const std::string path = cartella::percorso(dir, name);
        TempFile temp;
        if (const int err = temp.write(dir, name, *file))
            return cannotWrite(path, cartella::motivo(err));
        if (::rename(temp.path().c_str(), path.c_str()) != 0)
            return "Impossibile sostituire il file " + path + ": " + cartella::motivo(errno);
        temp.keep();
    }
    syncDirectory(dir);
    return {};
}

// Under the exclusive lock: finishes the save that a journal in `dir` decided, or
// forgets a journal that cannot be read, and removes every file a save cut short has
// left. Returns the reason it could not finish, or "".
std::string recover(const std::string& dir) {
    bool damaged = false;
    const std::string journalPath = cartella::percorso(dir, kJournalFileName);
    if (const auto pair = readJournal(dir, &damaged)) {
        if (std::string error = applyPair(dir, *pair); !error.empty())
            return "Impossibile completare il record lasciato a metà: " + error;
    }
    // A journal is put in place only once it is whole and flushed: one that is not a
    // journal was never one of ours, and the record files stand as they are. A folder,
    // which cannot be removed as a file is, is moved aside.
    if (struct stat st{}; ::lstat(journalPath.c_str(), &st) == 0) {
        int err = 0;
        if (S_ISDIR(st.st_mode))
            err = setAside(dir, journalPath, st);
        else if (::unlink(journalPath.c_str()) != 0)
            err = errno;
        if (err != 0 && err != ENOENT)
            return "Impossibile rimuovere il file " + journalPath + ": " + cartella::motivo(err);
    }
    for (const std::string& name : leftoversIn(dir))
        ::unlink(cartella::percorso(dir, name).c_str());
    syncDirectory(dir);
    return {};
}

Record loadRecord(std::string_view dirsistema) {
    Record r;
    if (dirsistema.empty()) {
        r.errore = "Impossibile leggere il record: " + std::string(kNoDirectory);
        return r;
    }
    const std::string dir(dirsistema);
    const std::string scorePath = cartella::percorso(dir, kScoreFileName);
    const std::string namePath = cartella::percorso(dir, kNameFileName);

    // A folder this user cannot write is read without the lock: nobody can change it
    // through this user, and the record is still worth showing.
    FolderLock lock;
    lock.take(dir, LOCK_SH);
    const bool repair = presence(cartella::percorso(dir, kJournalFileName)) == 0 ||
                        !leftoversIn(dir).empty() || presence(scorePath) == ENOENT ||
                        presence(namePath) == ENOENT;
    if (repair && lock.held() && lock.change(LOCK_EX) == 0)
        appendError(r.errore, recover(dir));
    appendError(r.errore, ensureFile(scorePath));
    appendError(r.errore, ensureFile(namePath));

    // A journal that could not be carried out still says which pair is the record.
    bool damaged = false;
    if (const auto pair = readJournal(dir, &damaged)) {
        r.punti = fromFileBytes(pair->score.bytes);
        r.nome = fromFileBytes(pair->name.bytes);
        return r;
    }
    std::string error;
    r.punti = readText(scorePath, &error);
    appendError(r.errore, error);
    r.nome = readText(namePath, &error);
    appendError(r.errore, error);
    return r;
}

bool askHook(const SaveHook& hook, SaveStep step) {
    if (!hook)
        return true;
    try {
        return hook(step);
    } catch (...) {
        return false;
    }
}

// Why a rename in `dir` cannot replace one of `paths`, or "". In a folder with the
// sticky bit (a folder shared by several users) only the owner of a file or of the
// folder may rename over it, and the test is made before anything is written.
std::string stickyProblem(const std::string& dir, std::initializer_list<const std::string*> paths) {
    struct stat folder {};
    const uid_t me = ::geteuid();
    if (::stat(dir.c_str(), &folder) != 0 || !(folder.st_mode & S_ISVTX) || folder.st_uid == me ||
        me == 0)
        return {};
    for (const std::string* path : paths) {
        struct stat st {};
        if (::lstat(path->c_str(), &st) == 0 && st.st_uid != me)
            return "Impossibile sostituire il file " + *path +
                   ": appartiene a un altro utente, in una cartella condivisa dove solo il "
                   "proprietario può sostituirlo";
    }
    return {};
}

SaveOutcome saveRecord(std::string_view dirsistema, std::string_view lblpunti,
                       std::string_view lblScore, std::string_view lblnome1, const SaveHook& hook) {
    const double recordValue = engine::leadingNumber(lblpunti);
    const double playerValue = engine::leadingNumber(lblScore);
    if (!(playerValue > recordValue))
        return {SaveResult::NotARecord, {}};
    const auto failed = [](std::string why) {
        return SaveOutcome{SaveResult::Failed, std::move(why)};
    };
    if (dirsistema.empty())
        return failed("Impossibile registrare il record: " + std::string(kNoDirectory));

    const std::string dir(dirsistema);
    const std::string scorePath = cartella::percorso(dir, kScoreFileName);
    const std::string namePath = cartella::percorso(dir, kNameFileName);
    const std::string journalPath = cartella::percorso(dir, kJournalFileName);
    if (std::string why = stickyProblem(dir, {&scorePath, &namePath}); !why.empty())
        return failed(std::move(why));

    FolderLock lock;
    if (const int err = lock.take(dir, LOCK_EX)) {
        if (err == EWOULDBLOCK)
            return failed("Impossibile registrare il record: un'altra copia del gioco sta "
                          "usando la cartella " +
                          dir);
        return failed("Impossibile scrivere nella cartella " + dir + ": " + cartella::motivo(err));
    }
    if (std::string why = recover(dir); !why.empty())
        return failed(std::move(why));

    // The record stored now: another copy of the game may have beaten the one shown at
    // start-up. Without knowing it nothing is written, lest a better record be lost.
    const cartella::Letti stored = cartella::leggiFile(scorePath, kMaxReadBytes);
    if (stored.err != 0 && stored.err != ENOENT && stored.err != EISDIR)
        return failed(cannotRead(scorePath, stored.err));
    if (!(playerValue > engine::leadingNumber(fromFileBytes(stored.bytes, stored.troncato))))
        return {SaveResult::Overtaken, {}};
    // A directory in place of a file would refuse only its own rename; finding it
    // first keeps the old record whole.
    for (const std::string* path : {&scorePath, &namePath}) {
        struct stat st {};
        if (::lstat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return failed(cannotWrite(*path, cartella::motivo(EISDIR)));
    }
    const std::string interrupted = "operazione interrotta";
    if (!askHook(hook, SaveStep::Compared))
        return failed(cannotWrite(scorePath, interrupted));

    const Pair pair{{toFileBytes(std::string(lblScore) + "\r\n"), attributesOf(scorePath)},
                    {toFileBytes(nomeSuUnaRiga(lblnome1) + "\r\n"), attributesOf(namePath)}};
    TempFile scoreTemp;
    TempFile nameTemp;
    if (const int err = scoreTemp.write(dir, kScoreFileName, pair.score))
        return failed(cannotWrite(scorePath, cartella::motivo(err)));
    if (const int err = nameTemp.write(dir, kNameFileName, pair.name))
        return failed(cannotWrite(namePath, cartella::motivo(err)));
    if (!askHook(hook, SaveStep::TempsWritten))
        return failed(cannotWrite(journalPath, interrupted));

    // The journal holds the player's name: it is as private as the name file.
    TempFile journalTemp;
    if (const int err =
            journalTemp.write(dir, kJournalFileName, {journalText(pair), pair.name.like}))
        return failed(cannotWrite(journalPath, cartella::motivo(err)));
    if (!askHook(hook, SaveStep::JournalWritten))
        return failed(cannotWrite(journalPath, interrupted));
    if (::rename(journalTemp.path().c_str(), journalPath.c_str()) != 0)
        return failed(cannotWrite(journalPath, cartella::motivo(errno)));
    journalTemp.keep();
    syncDirectory(dir);

    // From here the journal decides the new record. A step that fails puts the old
    // record back and then removes the journal; a crash leaves the journal, and the next
    // load or save completes the new record.
    const std::string backupPath = scoreTemp.path() + ".old";
    bool setAside = false;
    const auto undo = [&](const std::string& path, const std::string& why) {
        bool restored = true;
        if (setAside)
            restored = ::rename(backupPath.c_str(), scorePath.c_str()) == 0;
        else if (!pair.score.like.known && presence(scorePath) == 0)
            restored = ::unlink(scorePath.c_str()) == 0;
        if (restored)
            restored = ::unlink(journalPath.c_str()) == 0;
        syncDirectory(dir);
        std::string message = "Impossibile sostituire il file " + path + ": " + why;
        message += restored ? "; il record precedente è rimasto com'era"
                            : "; il nuovo record sarà completato alla prossima partita";
        return failed(std::move(message));
    };

    if (!askHook(hook, SaveStep::JournalCommitted))
        return undo(scorePath, interrupted);
    if (::rename(scorePath.c_str(), backupPath.c_str()) == 0)
        setAside = true;
    else if (errno != ENOENT)
        return undo(scorePath, cartella::motivo(errno));
    if (!askHook(hook, SaveStep::ScoreSetAside))
        return undo(scorePath, interrupted);
    if (::rename(scoreTemp.path().c_str(), scorePath.c_str()) != 0)
        return undo(scorePath, cartella::motivo(errno));
    scoreTemp.keep();
    if (!askHook(hook, SaveStep::ScoreReplaced))
        return undo(namePath, interrupted);
    if (::rename(nameTemp.path().c_str(), namePath.c_str()) != 0)
        return undo(namePath, cartella::motivo(errno));
    nameTemp.keep();
    // Both files are new; what is left to remove is finished by the next load if the
    // removal fails or the process ends here.
    if (askHook(hook, SaveStep::NameReplaced)) {
        if (setAside)
            ::unlink(backupPath.c_str());
        ::unlink(journalPath.c_str());
    }
    syncDirectory(dir);
    return {SaveResult::Saved, {}};
}

} // namespace

Record load(std::string_view dirsistema) {
    try {
        return loadRecord(dirsistema);
    } catch (const std::exception& e) {
        return {{}, {}, "Impossibile leggere il record: " + cartella::motivo(e)};
    }
}

SaveOutcome save(std::string_view dirsistema, std::string_view lblpunti, std::string_view lblScore,
                 std::string_view lblnome1, const SaveHook& hook) {
    try {
        return saveRecord(dirsistema, lblpunti, lblScore, lblnome1, hook);
    } catch (const std::exception& e) {
        return {SaveResult::Failed, "Impossibile registrare il record: " + cartella::motivo(e)};
    }
}

SaveOutcome save(const SystemDir& cartella, std::string_view lblpunti, std::string_view lblScore,
                 std::string_view lblnome1, const SaveHook& hook) {
    SaveOutcome outcome = save(cartella.dir, lblpunti, lblScore, lblnome1, hook);
    if (cartella.dir.empty() && outcome.result == SaveResult::Failed && !cartella.errore.empty())
        outcome.errore = cartella.errore;
    return outcome;
}

std::string nomeSuUnaRiga(std::string_view nome) {
    const std::string text = isValidUtf8(nome) ? std::string(nome) : fromFileBytes(nome);
    std::string line;
    line.reserve(text.size());
    bool pendingBlank = false;
    for (std::size_t pos = 0; pos < text.size();) {
        // The text is valid UTF-8 here: every sequence decodes.
        const testo::CodePoint c = testo::decode(text, pos);
        const char32_t cp = c.value;
        const std::size_t length = c.length;
        const bool breaks = cp == '\t' || cp == '\n' || cp == 0x0B || cp == 0x0C || cp == '\r' ||
                            cp == 0x85 || cp == 0x2028 || cp == 0x2029;
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        if (breaks) {
            pendingBlank = true;
        } else if (!control) {
            if (pendingBlank && !line.empty() && line.back() != ' ' && cp != ' ')
                line += ' ';
            pendingBlank = false;
            line.append(text, pos, length);
        }
        pos += length;
    }
    return line;
}

} // namespace record
