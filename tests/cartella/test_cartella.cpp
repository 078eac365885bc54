/*
 * Tests the error words and data-folder helpers of cartella. It checks a table of errno values
 * against the Italian reasons motivo() and paroleDi() must give, codes outside the table, and
 * exceptions. It also checks the folder trova() makes, joining a path, dated names for things
 * moved aside, and which kinds of file estraneo() and togliSeEstraneo() treat as foreign.
 * CartellaTest gives each case a temporary folder through support::TempFolderTest, whose root(),
 * path() and cartella() the cases use to build paths.
 */
#include "cartella/cartella.h"
#include "cartella/errori.h"
#include "support/tempfolder.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using support::put;

// One expected translation: the macro's name for the trace, its value, and the exact words.
struct ErrnoRow {
    const char* name;
    int err;
    const char* words;
};

// Every error a save, a load or the history can meet, and the words the player reads.
const ErrnoRow kErrori[] = {
    {"EACCES", EACCES, "permesso negato"},
    {"EPERM", EPERM, "permesso negato"},
    {"EROFS", EROFS, "il disco è di sola lettura"},
    {"ENOSPC", ENOSPC, "il disco è pieno"},
    {"EDQUOT", EDQUOT, "lo spazio concesso sul disco è esaurito"},
    {"EIO", EIO, "errore del disco"},
    {"ENOENT", ENOENT, "il file o la cartella non esiste"},
    {"ENOTDIR", ENOTDIR, "una parte del percorso non è una cartella"},
    {"EISDIR", EISDIR, "è una cartella"},
    {"EBADF", EBADF, "il file non è aperto nel modo che l'operazione chiede"},
    {"ENOLCK", ENOLCK, "il disco non permette di bloccare i file"},
    {"EAGAIN", EAGAIN, "il file è occupato in questo momento"},
    {"EWOULDBLOCK", EWOULDBLOCK, "il file è occupato in questo momento"},
    {"EINTR", EINTR, "operazione interrotta"},
    {"EMFILE", EMFILE, "troppi file aperti"},
    {"ENFILE", ENFILE, "troppi file aperti"},
    {"ENAMETOOLONG", ENAMETOOLONG, "il percorso è troppo lungo"},
    {"ELOOP", ELOOP, "il percorso passa per un collegamento simbolico che non si può seguire"},
    {"ETXTBSY", ETXTBSY, "il file è in uso da un programma"},
    {"EEXIST", EEXIST, "il file esiste già"},
    {"EXDEV", EXDEV, "il file si trova su un altro disco"},
    {"ESTALE", ESTALE, "il file sul disco di rete non è più valido"},
    {"ENOMEM", ENOMEM, "memoria esaurita"},
    {"EFBIG", EFBIG, "il file è troppo grande"},
    {"EOVERFLOW", EOVERFLOW, "il file è troppo grande"},
    {"ENXIO", ENXIO, "il dispositivo non è disponibile"},
    {"ENODEV", ENODEV, "il dispositivo non è disponibile"},
    {"EBUSY", EBUSY, "il file o il disco è occupato"},
    {"ENOTEMPTY", ENOTEMPTY, "la cartella non è vuota"},
    {"EMLINK", EMLINK, "il file ha troppi collegamenti"},
    {"EINVAL", EINVAL, "l'operazione non è valida per questo file"},
    {"ENOTSUP", ENOTSUP, "il disco non consente questa operazione"},
    {"EOPNOTSUPP", EOPNOTSUPP, "il disco non consente questa operazione"},
    {"ENOSYS", ENOSYS, "il sistema non consente questa operazione"},
    {"ETIMEDOUT", ETIMEDOUT, "il disco di rete non risponde"},
    {"EHOSTDOWN", EHOSTDOWN, "il disco di rete non risponde"},
    {"ENETDOWN", ENETDOWN, "la rete non è disponibile"},
    {"EDEADLK", EDEADLK, "il blocco del file porterebbe ad aspettare per sempre"},
};

TEST(Errori, EveryErrorASaveCanMeetHasItsItalianWords) {
    // The total motivo() and the optional paroleDi() must agree on each row. EAGAIN and
    // EWOULDBLOCK can share a value on Linux, and the table gives both the same words, so either
    // row holds.
    for (const auto& row : kErrori) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cartella::motivo(row.err), row.words);
        ASSERT_TRUE(cartella::paroleDi(row.err).has_value());
        EXPECT_EQ(*cartella::paroleDi(row.err), row.words);
    }
}

TEST(Errori, AnErrorOutsideTheTableIsStillSaidInWords) {
    // 0, -1 and 4095 are values the table does not hold, and EDOM and ECHILD are real codes it
    // leaves out. Each one falls back to the generic text with its number.
    for (const int err : {0, -1, 4095, EDOM, ECHILD}) {
        SCOPED_TRACE(err);
        EXPECT_FALSE(cartella::paroleDi(err).has_value());
        EXPECT_EQ(cartella::motivo(err),
                  "errore imprevisto del sistema (codice " + std::to_string(err) + ")");
    }
    // No errno of the system is ever told as a bare number.
    for (int err = 1; err < 256; ++err) {
        const std::string words = cartella::motivo(err);
        EXPECT_EQ(words.find("errore di sistema"), std::string::npos) << err;
        EXPECT_TRUE(std::regex_search(words, std::regex("^[^0-9]+[a-z]"))) << err << words;
    }
}

TEST(Errori, AnExceptionIsSaidInTheSameWords) {
    // bad_alloc maps to the ENOMEM words, a system_error to its code's words under either
    // category, and any other exception to the generic program error.
    EXPECT_EQ(cartella::motivo(std::bad_alloc()), "memoria esaurita");
    EXPECT_EQ(cartella::motivo(std::system_error(EACCES, std::generic_category())),
              "permesso negato");
    EXPECT_EQ(cartella::motivo(std::system_error(EAGAIN, std::system_category())),
              "il file è occupato in questo momento");
    EXPECT_EQ(cartella::motivo(std::runtime_error("boom")), "errore imprevisto del programma");
}

class CartellaTest : public support::TempFolderTest {};

TEST_F(CartellaTest, TheDataFolderIsMadeWhereXdgDataHomeSays) {
    // The made folder must end in a slash and carry read, write and search permission for the
    // owner only.
    const cartella::Cartella c = cartella::trova({(root() / "dati").string(), {}});
    EXPECT_EQ(c.errore, "");
    EXPECT_EQ(c.dir, (root() / "dati" / "quorvani").string() + "/");
    EXPECT_TRUE(fs::is_directory(c.dir));
    EXPECT_EQ(fs::status(c.dir).permissions(), fs::perms::owner_all);
}

TEST_F(CartellaTest, NoDataFolderSaysWhyInWords) {
    // Three failures are checked: no variable given, a home path that runs through a regular file,
    // and a link named "giro" that points to itself, whose error is the ELOOP words.
    EXPECT_EQ(cartella::trova({{}, {}}).errore,
              "Impossibile trovare la cartella dei dati: né XDG_DATA_HOME né HOME indicano un "
              "percorso assoluto");
    put(root() / "file", "x");
    EXPECT_EQ(cartella::trova({{}, (root() / "file").string()}).errore,
              "Impossibile creare la cartella " + (root() / "file").string() +
                  ": una parte del percorso non è una cartella");
    ASSERT_EQ(::symlink("giro", (root() / "giro").c_str()), 0);
    EXPECT_EQ(cartella::trova({(root() / "giro").string(), {}}).errore,
              "Impossibile creare la cartella " + (root() / "giro").string() + ": " +
                  cartella::motivo(ELOOP));
}

TEST_F(CartellaTest, APathInTheFolderHasOneSlash) {
    // An empty folder gives the bare name, with no leading slash.
    EXPECT_EQ(cartella::percorso("/a/b", "c.txt"), "/a/b/c.txt");
    EXPECT_EQ(cartella::percorso("/a/b/", "c.txt"), "/a/b/c.txt");
    EXPECT_EQ(cartella::percorso("", "c.txt"), "c.txt");
}

TEST_F(CartellaTest, AThingMovedAsideGetsAFreeDatedName) {
    const std::string file = path("storico.sqlite");
    // The folder path has its regex metacharacters escaped before it is joined to the dated
    // pattern of eight digits, six digits and an optional counter.
    const std::regex dated(
        std::regex_replace(cartella(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
        R"(storico-danneggiato-\d{8}-\d{6}(-\d+)?\.sqlite)");
    const std::string first = cartella::percorsoDaParte(file, "danneggiato", ".sqlite", {"-wal"});
    EXPECT_TRUE(std::regex_match(first, dated)) << first;
    // Taken by a companion only: the next name is used.
    put(first + "-wal", "");
    const std::string second = cartella::percorsoDaParte(file, "danneggiato", ".sqlite", {"-wal"});
    EXPECT_NE(second, first);
    EXPECT_TRUE(std::regex_match(second, dated)) << second;
    // Without an extension the tag goes at the end.
    const std::string lock = cartella::percorsoDaParte(path(".quorvani.lock"), "estraneo");
    EXPECT_TRUE(lock.starts_with(path(".quorvani.lock-estraneo-"))) << lock;
}

} // namespace

// Whatever stands where the program expects one of its files: only a regular file, or a link
// to one, is left in place; anything else goes aside and is never opened.
TEST_F(CartellaTest, OnlyARegularFileStaysWhereAFileIsExpected) {
    namespace fs = std::filesystem;
    // Each row builds one kind of thing at the path and says whether it must count as foreign.
    struct Row {
        const char* kind;
        bool odd;
        std::function<void(const std::string&)> make;
    };
    const std::string regular = path("vero.conf");
    support::put(regular, "x=1\n");
    const std::vector<Row> rows = {
        {"nothing", false, [](const std::string&) {}},
        {"regular file", false, [](const std::string& p) { support::put(p, "a=1\n"); }},
        {"link to a regular file", false,
         [&](const std::string& p) { fs::create_symlink(regular, p); }},
        {"folder", true, [](const std::string& p) { fs::create_directory(p); }},
        {"FIFO", true, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to a device", true,
         [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"link that loops", true, [](const std::string& p) { fs::create_symlink(p, p); }},
        {"link to nothing", true, [&](const std::string& p) { fs::create_symlink(p + ".no", p); }},
        {"socket", true,
         [](const std::string& p) {
             // Binding a Unix socket to the path leaves a socket file behind after the descriptor
             // is closed; the path must fit in sun_path.
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(p.size(), sizeof(address.sun_path));
             std::copy(p.begin(), p.end(), address.sun_path);
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
             ::close(s);
         }},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // A fresh name per row keeps one row's leftovers out of the next.
        const std::string p = path("f" + std::to_string(n++) + ".conf");
        row.make(p);
        EXPECT_EQ(cartella::estraneo(p), row.odd);
        const std::string aside = cartella::togliSeEstraneo(p, ".conf");
        EXPECT_EQ(aside.empty(), !row.odd);
        if (row.odd) {
            std::error_code ec;
            // symlink_status does not follow links, so a dangling or looping link left behind
            // would still count as present.
            EXPECT_FALSE(fs::exists(fs::symlink_status(p, ec))) << "still in place";
            EXPECT_TRUE(fs::exists(fs::symlink_status(aside, ec))) << aside;
            EXPECT_NE(aside.find("-estraneo-"), std::string::npos) << aside;
            // The moved name keeps the ".conf" extension after the tag.
            EXPECT_EQ(aside.substr(aside.size() - 5), ".conf");
        }
    }
}
