// ReportStream: where report text goes. Each write is whole; a failed write
// or flush is an I/O error that stops the run or listing.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace runner {

using IoStatus = platform::Status;

class ReportStream {
public:
    virtual ~ReportStream() = default;
    virtual IoStatus write(std::string_view bytes) = 0;
    virtual IoStatus flush() = 0;
};

// The process's real standard output. Writes go straight to the stream; a
// flush writes out the unfinished character that a console holds back.
class StdoutStream final : public ReportStream {
public:
    IoStatus write(std::string_view bytes) override;
    IoStatus flush() override;
};

// Collects report text in memory, for tests.
class StringStream final : public ReportStream {
public:
    IoStatus write(std::string_view bytes) override {
        text_.append(bytes);
        return {};
    }
    IoStatus flush() override { return {}; }
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

}  // namespace runner
