// The body shim and the result adapter between a case function and the runner.
//
// A case function returns a termination value (void counts as the empty one,
// status 0). The adapter turns a status of 0 into a pass and anything else
// into a failure text. A failing check never gets here: it unwinds the case.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "runner/entry.hpp"

namespace runner {

struct Termination {
    std::int32_t status = 0;
};

inline BodyResult adapt_termination(Termination value) {
    if (value.status == 0) return std::nullopt;
    return "the test returned a termination value with a non-zero status code (" + std::to_string(value.status) +
           ") which indicates a failure";
}

// The body stored in a TestEntry for the case function Case.
template <auto Case>
BodyResult body_shim() {
    if constexpr (std::is_void_v<decltype(Case())>) {
        Case();
        return adapt_termination(Termination{});
    } else {
        return adapt_termination(Case());
    }
}

}  // namespace runner
