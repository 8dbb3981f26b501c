// Fuzz target for the terminal-capability reader: the input is an entry
// file. Whatever parses has each of its strings expanded as a template with
// a number and a text parameter, so the parameter language sees the same
// hostile bytes. Nothing may read out of bounds, crash or grow without limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "terminfo/entry.hpp"
#include "terminfo/params.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The bytes are a template too: most inputs are not entries.
    const terminfo::CapabilityParam params[] = {std::int32_t{3}, std::string("text"), std::int32_t{-1}};
    (void)terminfo::without_padding(terminfo::expand_capability(bytes, params));

    std::optional<terminfo::TerminfoEntry> entry = terminfo::parse_terminfo_entry(bytes);
    if (!entry) return 0;
    terminfo::StaticVariables statics;
    for (const std::optional<std::string>& text : entry->strings) {
        if (!text) continue;
        std::string out = terminfo::expand_capability(*text, params, statics);
        // The output cap of the expansion.
        if (out.size() > 64 * 1024) std::abort();
    }
    return 0;
}
