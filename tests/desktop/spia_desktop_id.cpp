// Preloaded into a program under test: records the desktop file name the program gives Qt
// into the file named by QUORVANI_SPIA, then ends the program at once with status 0, before
// any window or box. So the test reads what each program really tells Qt, from outside.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

void QGuiApplication::setDesktopFileName(const QString& name) {
    if (const char* path = std::getenv("QUORVANI_SPIA")) {
        if (std::FILE* out = std::fopen(path, "w")) {
            std::fputs(name.toUtf8().constData(), out);
            std::fclose(out);
        }
        ::_exit(0);
    }
    using Real = void (*)(const QString&);
    const auto real = reinterpret_cast<Real>(
        ::dlsym(RTLD_NEXT, "_ZN15QGuiApplication18setDesktopFileNameERK7QString"));
    if (real)
        real(name);
}
