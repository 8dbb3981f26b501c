#include "runner/console/report_stream.hpp"

#include "runner/capture/print.hpp"

namespace runner {

// Through the real-stream lock, so that a failure's last words never land
// inside a piece of report text.
IoStatus StdoutStream::write(std::string_view bytes) { return write_real_stdout(bytes); }

IoStatus StdoutStream::flush() { return flush_real_stdout(); }

}  // namespace runner
