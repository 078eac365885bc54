// libcanberra's sound path as a module, so that the sound benchmark loads it only in the child
// that measures it, as it loads Qt Multimedia's module only in that path's child.
#include "platform/canberrasounds.h"

#include <string>

// A new player of the sounds in `folder`; the caller owns it.
extern "C" __attribute__((visibility("default"))) Sounds*
quorvani_bench_canberra(const char* folder) {
    return new platform::CanberraSounds({std::string(folder)});
}
