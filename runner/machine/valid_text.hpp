// Hands an encoder its input as valid UTF-8.
//
// Valid input (the usual case) is passed through without a copy; anything
// else is decoded with every invalid sequence replaced by U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "unicode/utf8.hpp"

namespace runner::machine {

template <class Encode>
void with_valid_utf8(std::string_view bytes, Encode&& encode) {
    if (unicode::is_valid_utf8(bytes)) {
        encode(bytes);
    } else {
        const std::string decoded = unicode::decode_lossy(bytes);
        encode(std::string_view(decoded));
    }
}

}  // namespace runner::machine
