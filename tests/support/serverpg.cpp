/*
 * Starts a private PostgreSQL server for tests in a fresh temporary folder, reachable only through
 * a Unix socket inside that folder, and takes it down again. ServerPg::avvia finds the server
 * programs and prepares the data, socket and log folders, giving them to the postgres user when
 * running as root. It then starts a detached watchdog shell fed by a pipe, runs initdb, and starts
 * the server through riparti. Every server command goes through programma, which adds runuser when
 * root and appends output to a command log that log() returns together with the server log. The
 * destructor resumes a suspended server, stops it, removes the folder and writes "fatto" so the
 * watchdog exits without acting.
 */
#include "support/serverpg.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the spawned programs inherit this process's environment.
extern char** environ;

namespace support {

namespace {

namespace fs = std::filesystem;

bool executable(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

// Returns the first runuser found among fixed paths, or empty when there is none; avvia fails on
// empty only when running as root.
std::string runuser() {
    for (const char* p : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"})
        if (executable(p))
            return p;
    return {};
}

// Runs `argv`, its output appended to `log`; its exit status, -1 when it did not run.
int run(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdin reads /dev/null, stdout is appended to `log` (created if missing), and stderr is
    // duplicated onto stdout, so both streams land in the log in order.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a full path; a nonzero rc means the
    // spawn failed and gives -1.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal also counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace

// An environment variable, when set and not empty, is tried before the fixed folder; the first
// folder holding initdb, pg_ctl and postgres wins, otherwise empty.
std::string cartellaServerPg() {
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("QUORVANI_PG_BINDIR"); env && *env)
        candidates.push_back(env);
    candidates.push_back("/usr/lib/postgresql/15/bin");
    for (const std::string& dir : candidates)
        if (executable(dir + "/initdb") && executable(dir + "/pg_ctl") &&
            executable(dir + "/postgres"))
            return dir;
    return {};
}

// On every failure `errore` is set and null returned; the unique_ptr then destroys the partly
// built server, and once root_ is set its destructor removes the folder.
std::unique_ptr<ServerPg> ServerPg::avvia(std::string& errore, bool durevole) {
    std::unique_ptr<ServerPg> s(new ServerPg());
    s->durevole_ = durevole;
    s->bin_ = cartellaServerPg();
    if (s->bin_.empty()) {
        errore = "i programmi del server PostgreSQL 15 (initdb, pg_ctl, postgres) non ci sono";
        return nullptr;
    }
    s->root_user_ = ::geteuid() == 0;
    if (s->root_user_ && runuser().empty()) {
        errore = "runuser manca: come root il server va avviato come utente postgres";
        return nullptr;
    }
    const passwd* pg = s->root_user_ ? ::getpwnam("postgres") : nullptr;
    if (s->root_user_ && pg == nullptr) {
        errore = "l'utente postgres non esiste";
        return nullptr;
    }
    // mkdtemp replaces the XXXXXX in place with a unique name, which is why a writable buffer is
    // passed.
    std::string pattern = (fs::temp_directory_path() / "quorvani-pg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        errore = "impossibile creare la cartella temporanea";
        return nullptr;
    }
    s->root_ = pattern;
    s->data_ = s->root_ + "/data";
    s->socket_ = s->root_ + "/s";
    s->logFile_ = s->root_ + "/log/server.log";
    std::error_code ec;
    fs::create_directory(s->data_, ec);
    fs::permissions(s->data_, fs::perms::owner_all, ec);
    fs::create_directory(s->socket_, ec);
    fs::create_directory(s->root_ + "/log", ec);
    {
        // The superuser's password, read by initdb through --pwfile.
        std::ofstream pw(s->root_ + "/pw");
        pw << kPassword << '\n';
    }
    if (pg != nullptr) {
        // The server's folders and its log belong to postgres, or it refuses to start.
        bool owned = ::chown(s->root_.c_str(), pg->pw_uid, pg->pw_gid) == 0;
        // Covers every entry, the password file included; `owned` ends false if any single chown
        // fails.
        for (const auto& e : fs::recursive_directory_iterator(s->root_, ec))
            owned = ::chown(e.path().c_str(), pg->pw_uid, pg->pw_gid) == 0 && owned;
        if (!owned) {
            errore = "impossibile dare la cartella del server all'utente postgres";
            return nullptr;
        }
    }

    // The watchdog: a process of its own session, adopted by init, that reads from a pipe
    // only this program writes to. A clean end writes "fatto"; any other end closes the pipe,
    // and the watchdog continues, stops and removes the server.
    int fds[2];
    // O_CLOEXEC keeps the write end out of the server and the watchdog, so the pipe closes exactly
    // when this process writes or ends.
    if (::pipe2(fds, O_CLOEXEC) == 0) {
        const std::string stop =
            (s->root_user_ ? "'" + runuser() + "' -u postgres -- " : std::string()) + "'" +
            s->bin_ + "/pg_ctl' -D \"$2\" -m immediate -w stop >/dev/null 2>&1";
        // The shell reads one line: "fatto" ends it, and an end-of-file leaves esito empty, so it
        // goes on. It sends SIGCONT to the postmaster and its children in case they are suspended,
        // stops the server and removes the root folder.
        const std::string script = "IFS= read -r esito\n"
                                   "[ \"$esito\" = fatto ] && exit 0\n"
                                   "if [ -f \"$2/postmaster.pid\" ]; then\n"
                                   "  pm=$(head -n 1 \"$2/postmaster.pid\")\n"
                                   "  kill -CONT $(cat /proc/$pm/task/$pm/children 2>/dev/null) "
                                   "$pm 2>/dev/null\n"
                                   "fi\n" +
                                   stop + "\nrm -rf \"$1\"\n";
        // With sh -c, "quorvani-guardia" becomes $0, the root folder $1 and the data folder $2.
        std::vector<std::string> argv{"/bin/sh",          "-c",     script,
                                      "quorvani-guardia", s->root_, s->data_};
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        // Double fork: the middle child starts a new session and exits at once, so the grandchild
        // is adopted by init, and the waitpid below reaps the middle child.
        const pid_t middle = ::fork();
        if (middle == 0) {
            ::setsid();
            if (::fork() != 0)
                ::_exit(0);
            ::dup2(fds[0], STDIN_FILENO);
            // dup2 clears close-on-exec, so the read end survives execv as stdin while the
            // original fds stay close-on-exec.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        if (middle > 0)
            ::waitpid(middle, nullptr, 0);
        ::close(fds[0]);
        s->guardia_ = fds[1];
    }

    // --no-sync skips flushing the new cluster to disk.
    std::vector<std::string> initdb{s->bin_ + "/initdb",
                                    "-D",
                                    s->data_,
                                    "-A",
                                    "scram-sha-256",
                                    "--pwfile=" + s->root_ + "/pw",
                                    "-U",
                                    kSuperutente,
                                    "-E",
                                    "UTF8",
                                    "--locale=C.UTF-8",
                                    "--no-sync"};
    if (!s->programma(initdb)) {
        errore = "initdb non è riuscito:\n" + s->log();
        return nullptr;
    }
    if (!s->riparti()) {
        errore = "il server non è partito:\n" + s->log();
        return nullptr;
    }
    return s;
}

// The server is resumed first: stopped processes would not act on the stop request, and pg_ctl
// would wait out its timeout.
ServerPg::~ServerPg() {
    if (sospeso_)
        riprendi();
    if (!data_.empty() && fs::exists(data_ + "/postmaster.pid"))
        ferma("immediate");
    std::error_code ec;
    if (!root_.empty())
        fs::remove_all(root_, ec);
    if (guardia_ >= 0) {
        // Sent without the terminating NUL; the watchdog's read sees the line "fatto" and exits.
        const char done[] = "fatto\n";
        [[maybe_unused]] const auto written = ::write(guardia_, done, sizeof done - 1);
        ::close(guardia_);
    }
}

// True only when the program ran and exited with status 0.
bool ServerPg::programma(const std::vector<std::string>& argv) const {
    std::vector<std::string> full;
    if (root_user_)
        full = {runuser(), "-u", "postgres", "--"};
    full.insert(full.end(), argv.begin(), argv.end());
    return run(full, root_ + "/log/comandi.log") == 0;
}

bool ServerPg::ferma(const std::string& modo) {
    return programma({bin_ + "/pg_ctl", "-D", data_, "-m", modo, "-w", "-t", "60", "stop"});
}

// The socket goes in its own folder and listen_addresses='' turns off TCP; without durevole, fsync
// and full-page writes are disabled for speed.
bool ServerPg::riparti() {
    std::string options =
        "-k " + socket_ + " -p " + std::to_string(porta()) + " -c listen_addresses=''";
    if (!durevole_)
        options += " -c fsync=off -c full_page_writes=off";
    return programma(
        {bin_ + "/pg_ctl", "-D", data_, "-o", options, "-l", logFile_, "-w", "-t", "60", "start"});
}

// The first line of postmaster.pid is the postmaster's PID, and its children come from the Linux
// /proc children list; empty when the pid file is missing or unreadable.
std::vector<pid_t> ServerPg::processi() const {
    std::vector<pid_t> out;
    std::ifstream pidFile(data_ + "/postmaster.pid");
    long pm = 0;
    if (!(pidFile >> pm) || pm <= 0)
        return out;
    out.push_back(static_cast<pid_t>(pm));
    std::ifstream children("/proc/" + std::to_string(pm) + "/task/" + std::to_string(pm) +
                           "/children");
    long child = 0;
    while (children >> child)
        out.push_back(static_cast<pid_t>(child));
    return out;
}

void ServerPg::sospendi() {
    // The postmaster first, so that it starts no new process meanwhile.
    for (pid_t p : processi())
        ::kill(p, SIGSTOP);
    sospeso_ = true;
}

void ServerPg::riprendi() {
    for (pid_t p : processi())
        ::kill(p, SIGCONT);
    sospeso_ = false;
}

// Builds one named section of a libpq service file; host is the socket folder, so clients connect
// through the Unix socket.
std::string ServerPg::servizio(const std::string& nome, const std::string& database,
                               const std::string& utente, const std::string& password) const {
    return "[" + nome + "]\nhost=" + socket_ + "\nport=" + std::to_string(porta()) +
           "\ndbname=" + database + "\nuser=" + utente + "\npassword=" + password + "\n";
}

std::string ServerPg::log() const {
    return readAll(root_ + "/log/comandi.log") + readAll(logFile_);
}

} // namespace support
