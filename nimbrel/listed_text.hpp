// How list-alarms shows stored text: on one line, with nothing in it that a
// terminal would act on. Stored alarms may hold any text (a body comes from
// anyone who may schedule one, and the store is a file others can edit).
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

// The text with each line break (LF, CR LF or a lone CR) shown as " / ";
// every other control character (C0, DEL and the C1 range U+0080 to U+009F)
// and every byte of an invalid UTF-8 sequence shown byte by byte as \xNN in
// lower-case hex; all other text as it is.
std::string listed_text(std::string_view text);

}  // namespace nimbrel
