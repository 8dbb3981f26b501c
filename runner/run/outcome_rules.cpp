/*
 * Turns the way a case body ended into a CaseOutcome, and quotes strings for the failure messages.
 * settle_outcome weighs a pass or a failure against the entry's should_panic mode. It uses quoted
 * to escape the panic message and the expected substring. apply_time_check can then turn a pass
 * into TimeLimitExceeded.
 */
#include "runner/run/outcome_rules.hpp"

#include <cstdint>
#include <cstdio>

#include "unicode/utf8.hpp"

namespace runner {

namespace {

// Next code point of valid UTF-8 at text[i]; advances i.
std::uint32_t next_code_point(std::string_view text, std::size_t& i) {
    // Bytes are widened through unsigned char so that values of 0x80 and above do not sign-extend.
    auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[k])); };
    std::uint32_t lead = byte(i);
    // The lead byte gives the length. For example, 0xC3 is below 0xE0, so the length is 2; with a
    // following 0xA9, cp = (0x03 << 6) | 0x29 = 0xE9.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
    i += length;
    return cp;
}

bool is_non_printable(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD || (cp >= 0x2028 && cp <= 0x2029) ||
           (cp >= 0x200B && cp <= 0x200F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB);
}

}  // namespace

std::string quoted(std::string_view raw) {
    std::string text = unicode::decode_lossy(raw);
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        std::uint32_t cp = next_code_point(text, i);
        switch (cp) {
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case 0: out += "\\0"; continue;
            default: break;
        }
        if (is_non_printable(cp)) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\u{%x}", cp);
            out += escaped;
        } else {
            // A printable code point is copied as its original bytes, from start up to the
            // advanced i.
            out.append(text, start, i - start);
        }
    }
    out += "\"";
    return out;
}

CaseOutcome settle_outcome(const TestEntry& entry, const BodyEnd& end) {
    const ShouldPanic& expect = entry.should_panic;
    if (const auto* passed = std::get_if<BodyPassed>(&end)) {
        // A pass counts only when no panic was expected; a measured benchmark passes with its
        // result.
        if (!expect.any()) {
            if (passed->benchmark) return *passed->benchmark;
            return Passed{};
        }
        std::string message = "test did not panic as expected";
        if (!entry.source_path.empty()) {
            message += " at " + std::string(entry.source_path) + ":" + std::to_string(entry.start_line) + ":" +
                       std::to_string(entry.start_col);
        }
        return FailedWithMessage{std::move(message)};
    }
    const auto& failed = std::get<BodyFailed>(end);
    // Mode::Yes accepts any failure. YesWithExpected falls through to the substring check.
    switch (expect.mode) {
        case ShouldPanic::Mode::No: return Failed{};
        case ShouldPanic::Mode::Yes: return Passed{};
        case ShouldPanic::Mode::YesWithExpected: break;
    }
    // A failure without a message, one that is not a CaseFailure, cannot match a substring, so the
    // failure message names its type instead.
    if (!failed.message) {
        return FailedWithMessage{"expected panic with string value,\n found non-string value: `" + failed.type_name +
                                 "`\n     expected substring: " + quoted(expect.expected)};
    }
    // A plain substring match: the message "index 5 out of range" passes when "out of range" is
    // expected.
    if (failed.message->find(expect.expected) != std::string::npos) return Passed{};
    return FailedWithMessage{"panic did not contain expected string\n      panic message: " + quoted(*failed.message) +
                             "\n expected substring: " + quoted(expect.expected)};
}

CaseOutcome apply_time_check(CaseOutcome outcome, const TestEntry& entry, const std::optional<TimingOptions>& timing,
                             std::optional<std::chrono::nanoseconds> elapsed) {
    // Only a Passed outcome is checked, and only when timing is set, fail_on_critical is on and an
    // elapsed time exists. Because the test is >=, a pass that takes exactly the critical time
    // fails.
    if (!std::holds_alternative<Passed>(outcome) || !timing || !timing->fail_on_critical || !elapsed) return outcome;
    if (*elapsed >= timing->limits_for(entry.test_kind).critical) return TimeLimitExceeded{};
    return outcome;
}

}  // namespace runner
