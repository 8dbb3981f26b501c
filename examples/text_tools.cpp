/*
 * Trims and splits text at spaces, tabs, carriage returns and line feeds, working only with
 * string_view positions.
 */
#include "text_tools.hpp"

namespace text_tools {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

}  // namespace

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // A non-blank byte exists here, so find_last_not_of cannot give npos; for "  ab " first is 2
    // and last is 3, so the length is 2.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> result;
    for (std::size_t at = text.find_first_not_of(kBlanks); at != std::string_view::npos;) {
        const std::size_t end = text.find_first_of(kBlanks, at);
        result.emplace_back(text.substr(at, end - at));
        // An end of npos means the last word ran to the end; otherwise the whole run of blanks is
        // skipped, so no empty word appears.
        at = end == std::string_view::npos ? end : text.find_first_not_of(kBlanks, end);
    }
    return result;
}

}  // namespace text_tools
