/*
 * Stores each finished case in results_ and writes the JUnit document only in run_finish.
 * run_start writes the XML declaration, and case_result copies the entry, outcome, elapsed time
 * and captured output. document_body turns the store into one string, with append_testcase mapping
 * each outcome alternative to a testcase element whose text passes through the xml_text escapes.
 * The listing operations return a function_not_supported error.
 */
#include "runner/machine/junit_report.hpp"

#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "runner/machine/decimal.hpp"
#include "runner/machine/junit_name.hpp"
#include "runner/machine/xml_text.hpp"

namespace runner {

namespace {

platform::Error not_implemented() {
    return platform::Error{std::make_error_code(std::errc::function_not_supported), "not yet implemented!", {}};
}

// `<testcase classname="{C}" name="{N}" time="{T}"`, left open.
void open_testcase(std::string& doc, const JunitReport::StoredResult& result) {
    // The views point into result.entry.name or into literals, so they stay valid while result
    // lives.
    const machine::JunitName names = machine::junit_name(result.entry.name, result.entry.test_kind);
    doc += "<testcase classname=\"";
    machine::append_xml_attribute(doc, names.classname);
    doc += "\" name=\"";
    machine::append_xml_attribute(doc, names.name);
    doc += "\" time=\"";
    // A case stored without a time writes a time of zero seconds.
    machine::append_seconds(doc, result.elapsed);
    doc += '"';
}

void append_system_out(std::string& doc, std::string_view captured) {
    doc += "<system-out>";
    machine::append_cdata(doc, captured);
    doc += "</system-out>";
}

// The failed case's element: the failure piece, then its output when it has any.
void append_failed(std::string& doc, const JunitReport::StoredResult& result, const std::string* message) {
    open_testcase(doc, result);
    doc += '>';
    if (message) {
        doc += "<failure message=\"";
        machine::append_xml_attribute(doc, *message);
        doc += "\" type=\"assert\"/>";
    } else {
        doc += "<failure type=\"assert\"/>";
    }
    // A failed case's output goes in whatever show_output says, unlike a passed case.
    if (!result.captured.empty()) append_system_out(doc, result.captured);
    doc += "</testcase>";
}

void append_testcase(std::string& doc, const JunitReport::StoredResult& result, bool show_output) {
    std::visit(
        [&](const auto& outcome) {
            using Kind = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Kind, Passed> || std::is_same_v<Kind, BenchmarkResult>) {
                open_testcase(doc, result);
                // BenchmarkResult takes this branch too, but the runtime test on Passed means it
                // always gets the self-closing form.
                if (std::is_same_v<Kind, Passed> && show_output && !result.captured.empty()) {
                    doc += '>';
                    append_system_out(doc, result.captured);
                    doc += "</testcase>";
                } else {
                    doc += "/>";
                }
            } else if constexpr (std::is_same_v<Kind, Failed>) {
                append_failed(doc, result, nullptr);
            } else if constexpr (std::is_same_v<Kind, FailedWithMessage>) {
                append_failed(doc, result, &outcome.message);
            } else if constexpr (std::is_same_v<Kind, TimeLimitExceeded>) {
                open_testcase(doc, result);
                // A timed-out case gets a timeout failure and never carries its output.
                doc += "><failure type=\"timeout\"/></testcase>";
            }
            // Ignored cases get no element.
        },
        result.outcome);
}

}  // namespace

std::string JunitReport::document_body(const RunTally& tally) const {
    // Sized once: the output dominates, and CDATA adds little to it.
    std::size_t expected = 512;
    // This is an estimate, not an exact size. Two results with 1000 and 0 captured bytes reserve
    // 512 + 1256 + 256 = 2024.
    for (const StoredResult& result : results_) expected += 256 + result.captured.size();
    std::string doc;
    doc.reserve(expected);
    doc += "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"";
    // The counts come from the tally, not from results_, so ignored cases count in skipped even
    // though they get no element.
    doc += std::to_string(tally.failed);
    doc += "\" tests=\"";
    doc += std::to_string(tally.total);
    doc += "\" skipped=\"";
    doc += std::to_string(tally.ignored);
    doc += "\" >";
    for (const StoredResult& result : results_) append_testcase(doc, result, tally.show_output);
    // The closing line feed ends the one-line body.
    doc += "<system-out/><system-err/></testsuite></testsuites>\n";
    return doc;
}

IoStatus JunitReport::list_start() { return not_implemented(); }

IoStatus JunitReport::list_entry(const TestEntry&, std::string_view) { return not_implemented(); }

IoStatus JunitReport::list_finish(const ListTally&) { return not_implemented(); }

IoStatus JunitReport::run_start(std::uint64_t, std::optional<std::uint64_t>) {
    if (IoStatus written = out_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"); !written) return written;
    return out_.flush();
}

// Start and long-running events have no place in the document, so they write nothing and succeed.
IoStatus JunitReport::case_start(const TestEntry&) { return {}; }

IoStatus JunitReport::case_long_running(const TestEntry&) { return {}; }

IoStatus JunitReport::case_result(const CompletedCase& completed, const RunTally&) {
    results_.push_back(StoredResult{completed.entry, completed.outcome,
                                    completed.elapsed.value_or(std::chrono::nanoseconds{0}), completed.captured});
    return {};
}

platform::Result<bool> JunitReport::run_finish(const RunTally& tally) {
    const std::string body = document_body(tally);
    // The store is emptied before writing, so it is empty even when the write fails.
    results_.clear();
    if (IoStatus written = out_.write(body); !written) return std::move(written).error();
    if (IoStatus flushed = out_.flush(); !flushed) return std::move(flushed).error();
    // The run succeeds only when tally.failed is 0, after both the write and the flush succeed.
    return tally.failed == 0;
}

}  // namespace runner
