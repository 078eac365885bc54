#include "record/record.h"

#include "engine/engine.h"
#include "record/filetext.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace record {

namespace {

constexpr std::string_view kNoDirectory = "la cartella dei record non è disponibile";

// The cause of a failed system call, in words a child's parent can follow.
std::string reasonOf(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
        return "permesso negato";
    case ENOSPC:
        return "il disco è pieno";
    case EDQUOT:
        return "lo spazio concesso sul disco è esaurito";
    case EROFS:
        return "il disco è di sola lettura";
    case ENOENT:
        return "il file o la cartella non esiste";
    case ENOTDIR:
        return "una parte del percorso non è una cartella";
    case EISDIR:
        return "è una cartella";
    case EIO:
        return "errore del disco";
    case ENAMETOOLONG:
        return "il percorso è troppo lungo";
    case EMFILE:
    case ENFILE:
        return "troppi file aperti";
    default:
        return "errore di sistema " + std::to_string(err);
    }
}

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

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

void appendError(std::string& errors, const std::string& error) {
    if (error.empty())
        return;
    if (!errors.empty())
        errors += "; ";
    errors += error;
}

std::string stripTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

// Creates every missing directory of `path` (mode 0700, as the XDG rules ask);
// returns the reason of a failure, or "".
std::string makeDirectories(const std::string& path) {
    for (std::size_t end = path.find('/', 1); end != std::string::npos;
         end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return "Impossibile creare la cartella " + part + ": " + reasonOf(errno);
        struct stat st {};
        if (::stat(part.c_str(), &st) != 0)
            return "Impossibile creare la cartella " + part + ": " + reasonOf(errno);
        if (!S_ISDIR(st.st_mode))
            return "Impossibile creare la cartella " + part + ": " + reasonOf(ENOTDIR);
    }
    return {};
}

SystemDir systemDirOf(const Environment& ambiente) {
    std::string base;
    if (!ambiente.xdgDataHome.empty() && ambiente.xdgDataHome.front() == '/')
        base = stripTrailingSlashes(ambiente.xdgDataHome);
    else if (!ambiente.home.empty() && ambiente.home.front() == '/')
        base = stripTrailingSlashes(ambiente.home) + "/.local/share";
    else
        return {{},
                "Impossibile trovare la cartella dei dati: né XDG_DATA_HOME né HOME indicano un "
                "percorso assoluto"};
    std::string dir = base + "/quorvani/";
    if (std::string error = makeDirectories(dir); !error.empty())
        return {{}, std::move(error)};
    return {std::move(dir), {}};
}

std::string readText(const std::string& nomefile, std::string* error) {
    const auto fail = [&](int err) {
        if (error)
            *error = "Impossibile leggere il file " + nomefile + ": " + reasonOf(err);
        return std::string();
    };
    // O_NONBLOCK keeps a FIFO in place of the file from stopping the game.
    Fd fd(::open(nomefile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return fail(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return fail(errno);
    if (S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = "Impossibile leggere il file " + nomefile + ": non è un file normale";
        return {};
    }
    std::string bytes(kMaxReadBytes, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    bool truncated = false;
    if (got == kMaxReadBytes) {
        char more = 0;
        ssize_t n = 0;
        do
            n = ::read(fd.get(), &more, 1);
        while (n < 0 && errno == EINTR);
        truncated = n > 0;
    }
    if (error)
        error->clear();
    return fromFileBytes(bytes, truncated);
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
    return "Impossibile creare il file " + path + ": " + reasonOf(errno);
}

Record loadRecord(std::string_view dirsistema) {
    Record r;
    if (dirsistema.empty()) {
        r.error = "Impossibile leggere il record: " + std::string(kNoDirectory);
        return r;
    }
    const std::string scorePath = joinPath(dirsistema, kScoreFileName);
    const std::string namePath = joinPath(dirsistema, kNameFileName);
    appendError(r.error, ensureFile(scorePath));
    appendError(r.error, ensureFile(namePath));
    std::string error;
    r.punti = readText(scorePath, &error);
    appendError(r.error, error);
    r.nome = readText(namePath, &error);
    appendError(r.error, error);
    return r;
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

    // Writes `bytes` into a fresh hidden file in `dir` and flushes it to the disk;
    // returns errno of a failure, or 0.
    int write(const std::string& dir, std::string_view target, std::string_view bytes) {
        static std::atomic<unsigned> counter{0};
        int fd = -1;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
            path_ = joinPath(dir, "." + std::string(target) + "." + std::to_string(::getpid()) +
                                      "-" + std::to_string(counter++) + "-" +
                                      std::to_string(stamp % 1000000) + ".tmp");
            fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            const int err = errno;
            path_.clear();
            return err;
        }
        Fd file(fd);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(file.get()) != 0)
            return errno;
        return file.close();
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

bool askHook(const SaveHook& hook, SaveStep step) {
    if (!hook)
        return true;
    try {
        return hook(step);
    } catch (...) {
        return false;
    }
}

std::string cannotWrite(const std::string& path, const std::string& why) {
    return "Impossibile scrivere il file " + path + ": " + why;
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
    const std::string scorePath = joinPath(dir, kScoreFileName);
    const std::string namePath = joinPath(dir, kNameFileName);
    // A directory in place of a file would refuse only the second rename; finding
    // it first keeps the old record whole.
    for (const std::string* path : {&scorePath, &namePath}) {
        struct stat st {};
        if (::lstat(path->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return failed(cannotWrite(*path, reasonOf(EISDIR)));
    }

    TempFile scoreTemp;
    TempFile nameTemp;
    if (const int err =
            scoreTemp.write(dir, kScoreFileName, toFileBytes(std::string(lblScore) + "\r\n")))
        return failed(cannotWrite(scorePath, reasonOf(err)));
    if (const int err =
            nameTemp.write(dir, kNameFileName, toFileBytes(std::string(lblnome1) + "\r\n")))
        return failed(cannotWrite(namePath, reasonOf(err)));
    if (!askHook(hook, SaveStep::TempsWritten))
        return failed(cannotWrite(scorePath, "operazione interrotta"));

    // A second name for the old score file, to put it back if the name file
    // cannot follow. Without one (a file system without hard links) a failure
    // after the first rename leaves the new score with the old holder, and the
    // player is told so.
    const std::string backupPath = scoreTemp.path() + ".old";
    bool haveBackup = ::link(scorePath.c_str(), backupPath.c_str()) == 0;
    const bool scoreWasMissing = !haveBackup && errno == ENOENT;

    if (::rename(scoreTemp.path().c_str(), scorePath.c_str()) != 0) {
        const int err = errno;
        if (haveBackup)
            ::unlink(backupPath.c_str());
        return failed("Impossibile sostituire il file " + scorePath + ": " + reasonOf(err));
    }
    scoreTemp.keep();

    std::string nameFailure;
    if (!askHook(hook, SaveStep::ScoreReplaced))
        nameFailure = "operazione interrotta";
    else if (::rename(nameTemp.path().c_str(), namePath.c_str()) != 0)
        nameFailure = reasonOf(errno);
    else
        nameTemp.keep();

    if (nameFailure.empty()) {
        if (haveBackup)
            ::unlink(backupPath.c_str());
        syncDirectory(dir);
        return {SaveResult::Saved, {}};
    }

    bool restored = false;
    if (haveBackup)
        restored = ::rename(backupPath.c_str(), scorePath.c_str()) == 0;
    else if (scoreWasMissing)
        restored = ::unlink(scorePath.c_str()) == 0;
    if (haveBackup && !restored)
        ::unlink(backupPath.c_str());
    syncDirectory(dir);
    std::string why = "Impossibile sostituire il file " + namePath + ": " + nameFailure;
    why += restored ? "; il record precedente è rimasto com'era"
                    : "; il punteggio è stato registrato, ma il nome del campione no";
    return failed(std::move(why));
}

} // namespace

Environment processEnvironment() {
    const auto get = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return {get("XDG_DATA_HOME"), get("HOME")};
}

SystemDir GetSystemDir(const Environment& ambiente) {
    try {
        return systemDirOf(ambiente);
    } catch (const std::exception& e) {
        return {{}, std::string("Impossibile trovare la cartella dei dati: ") + e.what()};
    }
}

SystemDir GetSystemDir() {
    try {
        return systemDirOf(processEnvironment());
    } catch (const std::exception& e) {
        return {{}, std::string("Impossibile trovare la cartella dei dati: ") + e.what()};
    }
}

std::string Leggifiletxt(const std::string& nomefile, std::string* error) {
    try {
        return readText(nomefile, error);
    } catch (const std::exception& e) {
        if (error)
            *error = "Impossibile leggere il file " + nomefile + ": " + e.what();
        return {};
    }
}

Record load(std::string_view dirsistema) {
    try {
        return loadRecord(dirsistema);
    } catch (const std::exception& e) {
        return {{}, {}, std::string("Impossibile leggere il record: ") + e.what()};
    }
}

SaveOutcome save(std::string_view dirsistema, std::string_view lblpunti, std::string_view lblScore,
                 std::string_view lblnome1, const SaveHook& hook) {
    try {
        return saveRecord(dirsistema, lblpunti, lblScore, lblnome1, hook);
    } catch (const std::exception& e) {
        return {SaveResult::Failed, std::string("Impossibile registrare il record: ") + e.what()};
    }
}

} // namespace record
