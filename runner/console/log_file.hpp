// The log file of --logfile: one plain line per result or listed entry.
#pragma once

#include <string>

#include "platform/fs.hpp"
#include "runner/console/report_stream.hpp"
#include "runner/entry.hpp"
#include "runner/outcome.hpp"

namespace runner {

class LogFile {
public:
    // Creates the file, or truncates it when it exists.
    static platform::Result<LogFile> create(const std::string& path);

    // "ok name <0.512s>\n": written before the formatter shows the result.
    IoStatus write_result(const CompletedCase& completed);
    // "test name\n": written after the formatter has shown the entry.
    IoStatus write_listed(const TestEntry& entry);

private:
    explicit LogFile(platform::OutputFile file) : file_(std::move(file)) {}
    platform::OutputFile file_;
};

}  // namespace runner
