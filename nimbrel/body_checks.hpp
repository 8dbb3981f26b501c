// What nimbrel accepts as an alarm body and an agent id.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;
inline constexpr std::size_t kMaxAgentIdBytes = 64;
// How much of a body's source is worth reading: the longest body accepted
// with its line end (CR LF), and one byte more, which tells a source that is
// too long (one that never ends included) without reading the rest of it.
inline constexpr std::size_t kBodyReadLimit = kMaxBodyBytes + 3;

// The body as stored: one trailing line break removed. Nothing when it is
// fine; otherwise the reason it is refused. A body cut off at the read limit
// is too long, even where the cut splits a character.
std::optional<std::string> body_problem(std::string_view body);
std::string normalised_body(std::string_view body);

std::optional<std::string> agent_id_problem(std::string_view agent);

// When MSYS argument conversion (Git for Windows' shell, MSYS2) has turned a
// POSIX-looking argument such as "/gsd-plan-phase 19" into a Windows path
// under its install root, the root's length; the original argument is the
// text after it, with its leading slash. Nothing for any other word.
std::optional<std::size_t> msys_root_length(std::string_view word);

}  // namespace nimbrel
