#include "runner/console/report_stream.hpp"

#include "platform/console.hpp"

namespace runner {

IoStatus StdoutStream::write(std::string_view bytes) {
    return platform::write_std(platform::StdStream::Output, bytes);
}

}  // namespace runner
