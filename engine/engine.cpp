#include "engine/engine.h"
// Being written: the evaluator lands in the next commit.
namespace engine {
std::string Eval(std::string_view) { return {}; }
std::string risolvi(std::string_view) { return {}; }
bool IsIn(std::string_view c, std::initializer_list<std::string_view> l) {
    for (auto s : l)
        if (s == c)
            return true;
    return false;
}
bool isNumber(std::string_view) { return false; }
double readNumber(std::string_view) { return 0; }
std::string numberText(double) { return {}; }
double leadingNumber(std::string_view) { return 0; }
} // namespace engine
