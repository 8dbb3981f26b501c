/*
 * Turns the text of an alarm's due time into a UTC time point with seconds precision, or into a
 * message saying why it is refused. parse_due_time sends text that starts with '+' to the relative
 * parser and all other text to the absolute one. Both parsers refuse a result that is not after
 * now or that lies more than kFarthest ahead. format_utc writes a time point back in the
 * 20-character form that the absolute parser accepts.
 */
#include "nimbrel/due_time.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace nimbrel {

namespace {

using namespace std::chrono;

// Alarms further out than this are almost certainly typing mistakes.
constexpr auto kFarthest = years(100);

// Accepts only ASCII digits, so a sign, a blank or an empty slice gives nothing. Digit strings too
// large for int64, such as twenty nines, also give nothing because from_chars reports them out of
// range.
std::optional<std::int64_t> whole_number(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::variant<TimePoint, std::string> relative(std::string_view text, TimePoint now) {
    // The caller has already seen the leading '+'. The body must hold at least one digit and the
    // unit, so "+h" and "+" are refused here.
    std::string_view body = text.substr(1);
    if (body.size() < 2) return std::string("expected +N followed by m, h or d, as in +1h");
    char unit = body.back();
    std::optional<std::int64_t> count = whole_number(body.substr(0, body.size() - 1));
    if (!count) return std::string("expected +N followed by m, h or d, as in +1h");
    // Zero marks an unknown unit. The unit letter is case-sensitive, so "+1H" is refused.
    std::int64_t seconds_per_unit = unit == 'm' ? 60 : unit == 'h' ? 3600 : unit == 'd' ? 86400 : 0;
    if (seconds_per_unit == 0) return "unknown time unit '" + std::string(1, unit) + "' (use m, h or d)";
    if (*count == 0) return std::string("the delay must be at least one unit");
    // Dividing the limit instead of multiplying the count keeps the check free of overflow.
    // kFarthest is 3155695200 seconds, so for days the limit is 3155695200 / 86400 = 36524:
    // "+36524d" passes and "+36525d" is refused.
    if (*count > duration_cast<seconds>(kFarthest).count() / seconds_per_unit) {
        return std::string("the delay is more than 100 years");
    }
    // The product is at most kFarthest in seconds, so it cannot overflow, and a count of at least
    // one keeps the result after now.
    return now + seconds(*count * seconds_per_unit);
}

std::variant<TimePoint, std::string> absolute(std::string_view text, TimePoint now) {
    // YYYY-MM-DDTHH:MM[:SS]Z
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    bool shape = false;
    // Only the length and the separator positions are tested here; the digit fields are checked
    // below. The 20-character form carries seconds and the 17-character form does not, as in
    // "2027-01-31T09:30Z".
    if (text.size() == 20 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
        text[16] == ':' && text[19] == 'Z') {
        shape = true;
    } else if (text.size() == 17 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
               text[16] == 'Z') {
        shape = true;
    }
    auto field = [&](std::size_t at, std::size_t width, int& out) {
        std::optional<std::int64_t> value = whole_number(text.substr(at, width));
        if (!value) return false;
        out = static_cast<int>(*value);
        return true;
    };
    // Shape is tested first, so every substr below lies inside the text. Seconds are read only in
    // the 20-character form; otherwise s stays 0.
    if (!shape || !field(0, 4, y) || !field(5, 2, mo) || !field(8, 2, d) || !field(11, 2, h) || !field(14, 2, mi) ||
        (text.size() == 20 && !field(17, 2, s))) {
        return std::string("expected +N followed by m, h or d, or a UTC time such as 2027-01-31T09:30:00Z");
    }
    // ok() refuses month 0 or 13, April 31 and February 29 in a non-leap year. The hour, minute
    // and second ranges are checked separately on the next line.
    year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return "no such time: " + std::string(text);
    TimePoint due = sys_days(date) + hours(h) + minutes(mi) + seconds(s);
    if (due <= now) return "the due time " + std::string(text) + " is not in the future";
    if (due - now > kFarthest) return std::string("the due time is more than 100 years away");
    return due;
}

}  // namespace

std::variant<TimePoint, std::string> parse_due_time(std::string_view text, TimePoint now) {
    // Empty text goes to the absolute parser, where it fails the shape test.
    if (!text.empty() && text.front() == '+') return relative(text, now);
    return absolute(text, now);
}

// floor to whole days keeps the time of day non-negative even before 1970, so hh_mm_ss sees a
// value from 0 up to just under 24 hours.
std::string format_utc(TimePoint time) {
    sys_days day_start = floor<days>(time);
    year_month_day date(day_start);
    hh_mm_ss clock(time - day_start);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

}  // namespace nimbrel
