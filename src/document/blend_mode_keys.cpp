/*
 * Compares a blend key against a fixed list by exact, case-sensitive match, so padding counts:
 * "mul " matches but "mul" does not.
 */
#include "document/blend_mode_keys.h"

#include <array>

namespace pfg {

bool IsKnownBlendMode(std::string_view key) {
    static constexpr std::array<std::string_view, 15> kKnown = {"norm", "pass", "mul ", "scrn", "over",
                                                                "dark", "lite", "div ", "idiv", "lbrn",
                                                                "lddg", "hLit", "sLit", "diff", "smud"};
    for (const auto known : kKnown) {
        if (known == key) return true;
    }
    return false;
}

}  // namespace pfg
