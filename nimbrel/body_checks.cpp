/*
 * Checks alarm bodies and agent ids, returning a readable reason or nothing, and strips one
 * trailing line break from a body. It also recognises words that MSYS argument conversion has
 * rewritten into Windows paths. Install roots are matched without regard to ASCII case through
 * starts_with_folded. The fixed roots below a drive letter are tried first, then a per-user Git
 * under Users/<name>.
 */
#include "nimbrel/body_checks.hpp"

#include <array>
#include <cctype>

#include "unicode/utf8.hpp"

namespace nimbrel {

namespace {

bool starts_with_folded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Casting to unsigned char keeps bytes above 0x7F valid arguments for std::tolower.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// Install roots of the shells that convert arguments, below a drive letter.
constexpr std::array<std::string_view, 5> kMsysRoots{
    "Program Files/Git", "Program Files (x86)/Git", "msys64", "msys32", "msys2",
};

// A per-user Git for Windows: Users/<name>/AppData/Local/Programs/Git
std::optional<std::size_t> per_user_git_root(std::string_view rest) {
    if (!starts_with_folded(rest, "Users/")) return std::nullopt;
    // "Users/" is six bytes, so the search for the name's end starts at 6; name_end == 6 rejects
    // an empty name, as in "Users//".
    std::size_t name_end = rest.find('/', 6);
    if (name_end == std::string_view::npos || name_end == 6) return std::nullopt;
    std::string_view tail = rest.substr(name_end + 1);
    constexpr std::string_view kPrograms = "AppData/Local/Programs/Git";
    if (!starts_with_folded(tail, kPrograms)) return std::nullopt;
    // The length counts from the start of rest: for "Users/ann/AppData/Local/Programs/Git",
    // name_end is 9, so the result is 10 + 26 = 36.
    return name_end + 1 + kPrograms.size();
}

}  // namespace

std::string normalised_body(std::string_view body) {
    // CR LF is tested before LF, so "a\r\n" loses both bytes; only one break goes, so "a\n\n"
    // becomes "a\n".
    if (body.size() >= 2 && body.substr(body.size() - 2) == "\r\n") body.remove_suffix(2);
    else if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    return std::string(body);
}

std::optional<std::string> body_problem(std::string_view body) {
    // Size is tested before UTF-8, so a body cut mid-character at the read limit reports too long,
    // not invalid.
    if (body.size() > kMaxBodyBytes) return "the body is longer than " + std::to_string(kMaxBodyBytes) + " bytes";
    if (!unicode::is_valid_utf8(body)) return std::string("the body is not valid UTF-8 text");
    // An empty or all-whitespace body reaches the "empty" reason.
    for (char c : body) {
        if (!std::isspace(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return std::string("the body is empty");
}

std::optional<std::string> agent_id_problem(std::string_view agent) {
    bool fine = !agent.empty() && agent.size() <= kMaxAgentIdBytes;
    for (char c : agent) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) fine = false;
    }
    if (fine) return std::nullopt;
    return "the agent id \"" + std::string(agent) + "\" must be 1 to 64 letters, digits, '.', '_' or '-'";
}

std::optional<std::size_t> msys_root_length(std::string_view word) {
    if (word.size() < 3 || !std::isalpha(static_cast<unsigned char>(word[0])) || word[1] != ':' || word[2] != '/') {
        return std::nullopt;
    }
    std::string_view rest = word.substr(3);
    // A root must end the word or be followed by '/', so "C:/msys64x" does not match; the earlier
    // prefix match guarantees rest[length] is in range.
    auto root_ends_here = [&](std::size_t length) { return rest.size() == length || rest[length] == '/'; };
    for (std::string_view root : kMsysRoots) {
        // The drive prefix is counted: "C:/msys64/gsd" gives 3 + 6 = 9, leaving "/gsd".
        if (starts_with_folded(rest, root) && root_ends_here(root.size())) return 3 + root.size();
    }
    if (std::optional<std::size_t> length = per_user_git_root(rest); length && root_ends_here(*length)) {
        return 3 + *length;
    }
    return std::nullopt;
}

}  // namespace nimbrel
