// A failure that cannot propagate (an exception leaving a noexcept function,
// or a destructor throwing while another failure unwinds) ends in
// std::terminate. The handler installed here gives the case's captured output
// and the failure report to the real streams before the process ends
// abnormally.
#pragma once

namespace runner {

void install_last_words_handler();

}  // namespace runner
