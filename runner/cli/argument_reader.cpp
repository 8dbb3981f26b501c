/*
 * Splits the arguments into free arguments and option occurrences, then rejects repeated options.
 * A Reader walks the span with one cursor, next_, which both run() and take_next_value advance.
 * read_long and read_cluster record each occurrence into result_, and take() moves it out so that
 * find_duplicate can check it against the option table.
 */
#include "runner/cli/argument_reader.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace runner::cli {

namespace {

// Bytes of the UTF-8 character at the front of text. Arguments are valid
// UTF-8 by contract; on a stray byte this still steps forward safely.
std::size_t char_length(std::string_view text) {
    // Lead bytes from 0xF0 give four bytes, from 0xE0 three and from 0xC0 two; any lower byte
    // counts as one. A sequence cut short by the end of the text is clipped to the text's size.
    auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return length <= text.size() ? length : text.size();
}

bool is_one_char(std::string_view text) { return !text.empty() && char_length(text) == text.size(); }

std::string unrecognized(std::string_view name) { return "Unrecognized option: '" + std::string(name) + "'"; }

class Reader {
public:
    explicit Reader(std::span<const std::string> arguments) : arguments_(arguments) {}

    // Arguments are checked in this order: exactly "--" sends every remaining argument to free;
    // "-" alone, or anything not starting with '-', is free; "--name" is a long option; "-abc" is
    // a cluster. The first error stops reading.
    std::optional<std::string> run() {
        while (next_ < arguments_.size()) {
            const std::string& argument = arguments_[next_++];
            std::optional<std::string> error;
            if (argument == "--") {
                while (next_ < arguments_.size()) result_.free.push_back(arguments_[next_++]);
            } else if (argument.size() < 2 || argument[0] != '-') {
                result_.free.push_back(argument);
            } else if (argument[1] == '-') {
                error = read_long(std::string_view(argument).substr(2));
            } else {
                error = read_cluster(std::string_view(argument).substr(1));
            }
            if (error) return error;
        }
        return std::nullopt;
    }

    // Moves result_ out, so call it once, after run().
    ReadArguments take() { return std::move(result_); }

private:
    std::optional<std::string> read_long(std::string_view body) {
        std::size_t equals = body.find('=');
        std::string_view name = body.substr(0, equals);
        std::optional<std::string_view> inline_value;
        // --skip= records an empty value, which is distinct from a missing one.
        if (equals != std::string_view::npos) inline_value = body.substr(equals + 1);

        // --h means -h and --Z means -Z: a one-character name is a short name.
        std::optional<OptionId> id = is_one_char(name) ? find_short_option(name) : find_long_option(name);
        if (!id) return unrecognized(name);
        if (!option(*id).takes_value) {
            if (inline_value) return "Option '" + std::string(name) + "' does not take an argument";
            record(*id, {});
            return std::nullopt;
        }
        if (inline_value) {
            record(*id, std::string(*inline_value));
            return std::nullopt;
        }
        return take_next_value(*id, name);
    }

    // Example: -qh records Quiet, then Help; -Zunstable-options gives -Z the value
    // "unstable-options"; a bare -Z takes the next argument. char_length keeps an unknown
    // multibyte character whole in the error.
    std::optional<std::string> read_cluster(std::string_view chars) {
        while (!chars.empty()) {
            std::string_view name = chars.substr(0, char_length(chars));
            chars.remove_prefix(name.size());
            std::optional<OptionId> id = find_short_option(name);
            if (!id) return unrecognized(name);
            if (!option(*id).takes_value) {
                record(*id, {});
                continue;
            }
            // The first option taking a value ends the cluster: the rest is its value.
            if (!chars.empty()) {
                record(*id, std::string(chars));
                return std::nullopt;
            }
            return take_next_value(*id, name);
        }
        return std::nullopt;
    }

    // The next argument is the value, whatever it looks like.
    std::optional<std::string> take_next_value(OptionId id, std::string_view name) {
        // So --skip --list makes "--list" the skip value; only running out of arguments fails.
        if (next_ >= arguments_.size()) return "Argument to option '" + std::string(name) + "' missing";
        record(id, arguments_[next_++]);
        return std::nullopt;
    }

    void record(OptionId id, std::string value) {
        result_.given[static_cast<std::size_t>(id)].push_back(std::move(value));
    }

    std::span<const std::string> arguments_;
    std::size_t next_ = 0;
    ReadArguments result_;
};

// The table order is the order of the check; --nocapture is last in it.
std::optional<std::string> find_duplicate(const ReadArguments& read) {
    // Example: with --test-threads and -q each given twice, test-threads is reported because it
    // comes earlier in the table. -Z has no long name, so it is reported as Z.
    for (const OptionSpec& entry : option_table()) {
        if (!entry.repeatable && read.values(entry.id).size() > 1) {
            return "Option '" + std::string(entry.display_name()) + "' given more than once";
        }
    }
    return std::nullopt;
}

}  // namespace

std::variant<ReadArguments, ReadError> read_arguments(std::span<const std::string> arguments) {
    Reader reader(arguments);
    if (std::optional<std::string> error = reader.run()) return ReadError{std::move(*error)};
    ReadArguments read = reader.take();
    if (std::optional<std::string> error = find_duplicate(read)) return ReadError{std::move(*error)};
    return read;
}

}  // namespace runner::cli
