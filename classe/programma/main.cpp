// quorvani-classe: the class server of Gioca con le quorvani, from the command line.
#include "classe/programma/comandi.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return classe::programma::esegui(args, std::cout, std::cerr);
}
