// Which operating system this build is for: for the few places above this
// layer whose expectations differ by system (tests, mostly), so that they
// need no conditional compilation of their own.
#pragma once

namespace platform {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

}  // namespace platform
