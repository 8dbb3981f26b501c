// Reading a compiled terminal entry. Every section is checked against the
// bytes that are there before it is read, so a truncated or hostile file
// gives no entry rather than a read past its end.
#include "terminfo/entry.hpp"

namespace terminfo {

namespace {

constexpr std::uint16_t kLegacyMagic = 0432;
constexpr std::uint16_t kExtendedNumberMagic = 01036;

// Absent and cancelled values; any other negative value is as good as absent.
constexpr bool is_present(std::int32_t value) { return value >= 0; }

// Reads little-endian fields front to back, refusing to go past the end.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

    std::size_t position() const { return position_; }

    // The next count bytes, or nothing when fewer remain.
    std::optional<std::string_view> take(std::size_t count) {
        if (count > bytes_.size() - position_) return std::nullopt;
        std::string_view piece = bytes_.substr(position_, count);
        position_ += count;
        return piece;
    }

    // A signed little-endian integer of width bytes (2 or 4).
    std::optional<std::int32_t> integer(std::size_t width) {
        std::optional<std::string_view> piece = take(width);
        if (!piece) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>((*piece)[i]);
        if (width == 2) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
        return static_cast<std::int32_t>(value);
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

struct Header {
    std::size_t number_width;
    std::size_t names_size;
    std::size_t boolean_count;
    std::size_t number_count;
    std::size_t string_count;
    std::size_t table_size;
};

std::optional<Header> read_header(Cursor& cursor) {
    std::optional<std::int32_t> fields[6];
    for (std::optional<std::int32_t>& field : fields) {
        field = cursor.integer(2);
        if (!field) return std::nullopt;
    }
    Header header{};
    const auto magic = static_cast<std::uint16_t>(*fields[0]);
    if (magic == kLegacyMagic) {
        header.number_width = 2;
    } else if (magic == kExtendedNumberMagic) {
        header.number_width = 4;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < 6; ++i) {
        if (*fields[i] < 0) return std::nullopt;
    }
    header.names_size = static_cast<std::size_t>(*fields[1]);
    header.boolean_count = static_cast<std::size_t>(*fields[2]);
    header.number_count = static_cast<std::size_t>(*fields[3]);
    header.string_count = static_cast<std::size_t>(*fields[4]);
    header.table_size = static_cast<std::size_t>(*fields[5]);
    return header;
}

// The '|'-separated names before the section's NUL.
std::optional<std::vector<std::string>> read_names(std::string_view section) {
    std::size_t end = section.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    std::vector<std::string> names;
    std::string_view line = section.substr(0, end);
    while (true) {
        std::size_t bar = line.find('|');
        names.emplace_back(line.substr(0, bar));
        if (bar == std::string_view::npos) break;
        line.remove_prefix(bar + 1);
    }
    return names;
}

}  // namespace

const std::string* TerminfoEntry::string_at(std::size_t index) const {
    if (index >= strings.size() || !strings[index]) return nullptr;
    return &*strings[index];
}

std::optional<TerminfoEntry> parse_terminfo_entry(std::string_view bytes) {
    if (bytes.size() > kMaxTerminfoFileSize) return std::nullopt;
    Cursor cursor(bytes);
    std::optional<Header> header = read_header(cursor);
    if (!header) return std::nullopt;

    TerminfoEntry entry;
    std::optional<std::string_view> names = cursor.take(header->names_size);
    if (!names) return std::nullopt;
    std::optional<std::vector<std::string>> name_list = read_names(*names);
    if (!name_list) return std::nullopt;
    entry.names = std::move(*name_list);

    std::optional<std::string_view> booleans = cursor.take(header->boolean_count);
    if (!booleans) return std::nullopt;
    for (char flag : *booleans) entry.booleans.push_back(flag == 1);
    // Numbers start on an even offset; the header's size is even.
    if (cursor.position() % 2 != 0 && !cursor.take(1)) return std::nullopt;

    for (std::size_t i = 0; i < header->number_count; ++i) {
        std::optional<std::int32_t> number = cursor.integer(header->number_width);
        if (!number) return std::nullopt;
        entry.numbers.push_back(is_present(*number) ? number : std::nullopt);
    }

    std::vector<std::int32_t> offsets;
    for (std::size_t i = 0; i < header->string_count; ++i) {
        std::optional<std::int32_t> offset = cursor.integer(2);
        if (!offset) return std::nullopt;
        offsets.push_back(*offset);
    }
    std::optional<std::string_view> table = cursor.take(header->table_size);
    if (!table) return std::nullopt;
    for (std::int32_t offset : offsets) {
        if (!is_present(offset)) {
            entry.strings.emplace_back();
            continue;
        }
        // A string must start inside the table and end with a NUL inside it.
        std::size_t start = static_cast<std::size_t>(offset);
        std::size_t end = start < table->size() ? table->find('\0', start) : std::string_view::npos;
        if (end == std::string_view::npos) return std::nullopt;
        entry.strings.emplace_back(std::string(table->substr(start, end - start)));
    }
    return entry;
}

}  // namespace terminfo
