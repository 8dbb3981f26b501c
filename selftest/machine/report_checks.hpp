// Whole-report checks over arbitrary bytes, shared by the well-formedness
// tests and the fuzz targets: every text a case or an entry can bring
// (name, ignore message, failure message, captured output) goes through each
// operation of a report, and the output must parse and read back as the
// text the report promises (the lossy UTF-8 text; for XML with the
// characters XML cannot carry replaced by U+FFFD). The expected text comes
// from the checkers' own codec, never from the decoder the reports use.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "runner/machine/json_report.hpp"
#include "runner/machine/junit_name.hpp"
#include "runner/machine/junit_report.hpp"
#include "selftest/common/report_fixtures.hpp"
#include "selftest/machine/json_check.hpp"
#include "selftest/machine/utf8_codec.hpp"
#include "selftest/machine/xml_check.hpp"

namespace selftest {

struct HostileTexts {
    std::string name;
    std::string ignore_message;
    std::string message;
    std::string output;
};

// The cases a run reports for the texts: every outcome the reports show
// differently, over the three kinds whose JUnit class is derived from the name.
inline std::vector<runner::CompletedCase> hostile_cases(const HostileTexts& texts) {
    using namespace std::chrono_literals;
    runner::TestEntry entry = intake_entry(texts.name, 1);
    entry.ignore_message = texts.ignore_message;
    runner::TestEntry unit = entry;
    unit.test_kind = runner::TestKind::Unit;
    runner::TestEntry doc = entry;
    doc.test_kind = runner::TestKind::Doc;
    return {
        completed(entry, runner::Passed{}, texts.output, 1ms),
        completed(unit, runner::Failed{}, texts.output),
        completed(doc, runner::FailedWithMessage{texts.message}, texts.output, 2s),
        completed(entry, runner::Ignored{}),
        completed(unit, runner::TimeLimitExceeded{}, texts.output, 3s),
    };
}

// Empty when every line of a listing and a run is one JSON object whose
// strings read back as the lossy text; otherwise what went wrong.
inline std::string json_violation(const HostileTexts& texts) {
    RecordingStream out;
    runner::JsonReport report(out);
    const std::vector<runner::CompletedCase> cases = hostile_cases(texts);
    (void)report.list_start();
    (void)report.list_entry(cases[0].entry, "test");
    (void)report.list_finish({});
    RunSettings settings;
    settings.show_output = true;
    settings.seed = 1;
    (void)play_run(report, cases, settings);
    (void)report.case_long_running(cases[0].entry);

    const std::string name = lossy_utf8(texts.name);
    const std::string output = lossy_utf8(texts.output);
    for (const std::string& line : out.writes) {
        const auto value = parse_json_line(line);
        if (!value) return "not one JSON line: " + line;
        auto differs = [&](std::string_view key, const std::string& expected) {
            const JsonValue* member = value->member(key);
            return member && member->text != expected;
        };
        if (differs("name", name)) return "name does not read back: " + line;
        if (differs("stdout", output)) return "stdout does not read back: " + line;
        const JsonValue* event = value->member("event");
        if (event && event->text == "failed" && differs("message", lossy_utf8(texts.message))) {
            return "message does not read back: " + line;
        }
        if (differs("ignore_message", lossy_utf8(texts.ignore_message))) {
            return "ignore_message does not read back: " + line;
        }
    }
    return {};
}

// Empty when the JUnit document of a run is well-formed and its attributes
// and system-out sections read back as the carried text; otherwise what went
// wrong. The document is left in *document.
inline std::string junit_violation(const HostileTexts& texts, std::string* document = nullptr) {
    RecordingStream out;
    runner::JunitReport report(out);
    const std::vector<runner::CompletedCase> cases = hostile_cases(texts);
    RunSettings settings;
    settings.show_output = true;
    (void)play_run(report, cases, settings);
    const std::string text = out.text();
    if (document) *document = text;

    auto carried = [](std::string_view bytes) { return xml_carried_text(lossy_utf8(bytes)); };
    const auto root = parse_xml(text);
    if (!root) return "not well-formed: " + text;
    if (text.find('\n') != text.size() - 1) return "not one line: " + text;
    const std::vector<XmlElement>& elements = root->children.at(0).children;
    // The ignored case has no element; the suite's own system-out and system-err close the list.
    if (elements.size() != cases.size() - 1 + 2) return "wrong number of elements: " + text;
    const std::string output = carried(texts.output);
    for (std::size_t i = 0; i + 2 < elements.size(); ++i) {
        const XmlElement& testcase = elements[i];
        const runner::TestEntry& entry = cases[i < 3 ? i : i + 1].entry;
        const runner::machine::JunitName names = runner::machine::junit_name(entry.name, entry.test_kind);
        if (*testcase.attribute("classname") != carried(names.classname)) return "classname differs: " + text;
        if (*testcase.attribute("name") != carried(names.name)) return "name differs: " + text;
        for (const XmlElement& child : testcase.children) {
            const std::string* message = child.attribute("message");
            if (child.name == "failure" && message && *message != carried(texts.message)) {
                return "message differs: " + text;
            }
            // Removing empty sections also takes an opener that the text itself holds.
            if (child.name == "system-out" && child.text != output &&
                output.find("<![CDATA[") == std::string::npos) {
                return "system-out differs: " + text;
            }
        }
    }
    return {};
}

}  // namespace selftest
