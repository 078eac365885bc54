// The main of every test program that drives Qt widgets.
#include "support/qtmain.h"

int main(int argc, char** argv) {
    return runWindowTests(argc, argv);
}
