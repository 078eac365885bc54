#include "classe/lancio.h"

#include "classe/configurazione.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace classe {

int inviaConIlProgramma(const std::string& programma, const std::string& cartella,
                        std::chrono::milliseconds limite) {
    if (!leggiConfigurazione().attiva() || ::access(programma.c_str(), X_OK) != 0)
        return -1;
    std::vector<std::string> args{programma, "invia", "--cartella", cartella};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Only calls that are safe between fork and exec in a threaded program.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the game ended before the line above
            ::_exit(127);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // PR_SET_PDEATHSIG follows the thread that forked: this one stays until the child ends.
    const auto deadline = std::chrono::steady_clock::now() + limite;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void inviaInDisparte(std::string programma, std::string cartella) {
    try {
        std::thread([programma = std::move(programma), cartella = std::move(cartella)] {
            inviaConIlProgramma(programma, cartella);
        }).detach();
    } catch (const std::exception&) {
        // No thread to spare: the games wait for the next time.
    }
}

} // namespace classe
