// Reading a case's failure report back out of a pretty run's failures section.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace e2e {

struct ReportedFailure {
    std::string file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string message;
    bool has_note = false;
};

inline constexpr std::string_view kBacktraceNote =
    "note: run with `TESTRUN_BACKTRACE=1` environment variable to display a backtrace\n";

// The report inside "---- <name> stdout ----", or nothing when there is none.
inline std::optional<ReportedFailure> reported_failure(const std::string& out, std::string_view name) {
    std::string head = "---- " + std::string(name) + " stdout ----\n\nthread '" + std::string(name) + "' (";
    std::size_t at = out.find(head);
    if (at == std::string::npos) return std::nullopt;
    std::size_t panicked = out.find(") panicked at ", at);
    std::size_t header_end = out.find(":\n", panicked);
    if (panicked == std::string::npos || header_end == std::string::npos) return std::nullopt;
    std::string where = out.substr(panicked + 14, header_end - panicked - 14);  // file:line:column
    std::size_t colon2 = where.rfind(':');
    std::size_t colon1 = where.rfind(':', colon2 - 1);
    ReportedFailure failure;
    failure.file = where.substr(0, colon1);
    failure.line = std::stoull(where.substr(colon1 + 1, colon2 - colon1 - 1));
    failure.column = std::stoull(where.substr(colon2 + 1));

    // The block runs to the next block or to the repeated heading: the
    // message, a line feed, maybe the note, and the block's own line feed.
    std::size_t body = header_end + 2;
    std::size_t next_block = out.find("\n---- ", body);
    std::size_t next = std::min(next_block == std::string::npos ? next_block : next_block + 1,
                                out.find("\nfailures:\n", body));
    std::string content = out.substr(body, next - body);
    if (!content.empty() && content.back() == '\n') content.pop_back();
    if (content.size() >= kBacktraceNote.size() &&
        content.compare(content.size() - kBacktraceNote.size(), kBacktraceNote.size(), kBacktraceNote) == 0) {
        failure.has_note = true;
        content.resize(content.size() - kBacktraceNote.size());
    }
    if (!content.empty() && content.back() == '\n') content.pop_back();
    failure.message = content;
    return failure;
}

}  // namespace e2e
