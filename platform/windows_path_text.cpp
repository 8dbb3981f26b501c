/*
 * Classifies Windows path text by ASCII comparisons alone: either slash counts as a separator, and
 * case folding touches only A to Z.
 */
#include "platform/windows_path_text.hpp"

namespace platform {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The suffix must already be lower case, since only the text side is folded.
bool ends_with_ignoring_case(std::string_view text, std::string_view lower_suffix) {
    if (text.size() < lower_suffix.size()) return false;
    text.remove_prefix(text.size() - lower_suffix.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != lower_suffix[i]) return false;
    }
    return true;
}

}  // namespace

bool is_absolute_windows_path(std::string_view path) {
    // Two separators open a share or a device path (\\?\ and \\.\ among them).
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return true;
    // A drive letter with a colon and then a separator, as in "C:\" or "c:/"; "C:dir" fails the
    // third check and stays relative.
    if (path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && is_separator(path[2])) return true;
    // substr clamps to the string's length, so shorter input simply fails the comparison.
    return path.substr(0, 4) == "\\??\\";
}

bool is_batch_file_name(std::string_view path) {
    while (!path.empty() && (path.back() == '.' || path.back() == ' ')) path.remove_suffix(1);
    return ends_with_ignoring_case(path, ".bat") || ends_with_ignoring_case(path, ".cmd");
}

}  // namespace platform
