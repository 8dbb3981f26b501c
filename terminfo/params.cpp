// The parameter language: a stack machine run over the template once, front
// to back. Conditionals are the only control flow, and they only skip
// forward, so an expansion ends after one pass whatever the template holds.
#include "terminfo/params.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace terminfo {

namespace {

constexpr std::size_t kParamCount = 9;
// Real templates use a handful of stack slots and fields a few characters
// wide; the limits keep a hostile template's output and memory small.
constexpr std::size_t kStackLimit = 64;
constexpr int kMaxFieldWidth = 1000;
constexpr std::size_t kMaxOutput = 64 * 1024;

// A printf-style conversion: "%[[:]flags][width[.precision]][doxXs]".
struct Conversion {
    std::string flags;
    std::optional<int> width;
    std::optional<int> precision;
    char letter = 'd';
};

// One "%..." code of a template and where the template goes on after it.
struct Code {
    enum class Kind { Conversion, Operator, Unknown } kind = Kind::Unknown;
    char op = 0;                 // an Operator's letter
    unsigned char operand = 0;   // the byte after %p, %P, %g and %'
    std::int32_t constant = 0;   // the value of %{nn}
    Conversion conversion;
    std::size_t end = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Digits from pos on, as a value no larger than limit.
int read_digits(std::string_view s, std::size_t& pos, int limit) {
    int value = 0;
    for (; pos < s.size() && is_digit(s[pos]); ++pos) value = std::min(limit, value * 10 + (s[pos] - '0'));
    return value;
}

// After the '%': ':' makes '-' and '+' flags rather than operators.
Code read_conversion(std::string_view s, std::size_t pos) {
    Code code;
    Conversion& conversion = code.conversion;
    bool colon = s[pos] == ':';
    if (colon) ++pos;
    for (; pos < s.size() && is_one_of(s[pos], colon ? "-+# " : "# "); ++pos) conversion.flags += s[pos];
    // A width written with leading zeros asks for zero padding.
    if (pos < s.size() && s[pos] == '0') conversion.flags += '0';
    if (pos < s.size() && is_digit(s[pos])) conversion.width = read_digits(s, pos, kMaxFieldWidth);
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        conversion.precision = read_digits(s, pos, kMaxFieldWidth);
    }
    if (pos < s.size() && is_one_of(s[pos], "doxXs")) {
        code.kind = Code::Kind::Conversion;
        conversion.letter = s[pos];
    }
    code.end = std::min(pos + 1, s.size());
    return code;
}

// The code that starts with the '%' at pos.
Code read_code(std::string_view s, std::size_t pos) {
    std::size_t at = pos + 1;
    Code code;
    if (at >= s.size()) {
        code.end = s.size();
        return code;
    }
    char letter = s[at];
    if (is_digit(letter) || is_one_of(letter, "doxXs:# .")) return read_conversion(s, at);

    code.kind = Code::Kind::Operator;
    code.op = letter;
    code.end = at + 1;
    switch (letter) {
        case 'p':
        case 'P':
        case 'g':
        case '\'':
            if (code.end < s.size()) code.operand = static_cast<unsigned char>(s[code.end++]);
            if (letter == '\'' && code.end < s.size() && s[code.end] == '\'') ++code.end;
            break;
        case '{':
            code.constant = read_digits(s, code.end, 0x7fffffff);
            if (code.end < s.size() && s[code.end] == '}') ++code.end;
            break;
        default: break;
    }
    return code;
}

// Where execution resumes when a branch is not taken: after the %; that
// closes the current conditional, or after its next %e when stop_at_else.
std::size_t skip_branch(std::string_view s, std::size_t pos, bool stop_at_else) {
    int depth = 0;
    while (pos < s.size()) {
        if (s[pos] != '%') {
            ++pos;
            continue;
        }
        Code code = read_code(s, pos);
        pos = code.end;
        if (code.kind != Code::Kind::Operator) continue;
        if (code.op == '?') {
            ++depth;
        } else if (code.op == ';') {
            if (depth == 0) return pos;
            --depth;
        } else if (code.op == 'e' && depth == 0 && stop_at_else) {
            return pos;
        }
    }
    return pos;
}

// Results wrap around at 32 bits, as the terminal's own integers would.
std::int32_t wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

std::int32_t binary(char op, std::int64_t x, std::int64_t y) {
    switch (op) {
        case '+': return wrap(x + y);
        case '-': return wrap(x - y);
        case '*': return wrap(x * y);
        case '/': return y == 0 ? 0 : wrap(x / y);
        case 'm': return y == 0 ? 0 : wrap(x % y);
        case '&': return wrap(x & y);
        case '|': return wrap(x | y);
        case '^': return wrap(x ^ y);
        case '=': return x == y;
        case '>': return x > y;
        case '<': return x < y;
        case 'A': return x != 0 && y != 0;
        case 'O': return x != 0 || y != 0;
        default: return 0;
    }
}

std::string printf_form(const Conversion& conversion) {
    std::string form = "%" + conversion.flags;
    if (conversion.width) form += std::to_string(*conversion.width);
    if (conversion.precision) form += "." + std::to_string(*conversion.precision);
    return form + conversion.letter;
}

template <class Value>
std::string formatted(const Conversion& conversion, Value value) {
    std::string form = printf_form(conversion);
    int length = std::snprintf(nullptr, 0, form.c_str(), value);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), form.c_str(), value);
    text.pop_back();
    return text;
}

// A parameter or stack slot: a number, or text.
struct Value {
    bool is_text = false;
    std::int32_t number = 0;
    std::string text;
};

Value value_of(const CapabilityParam& param) {
    if (const std::string* text = std::get_if<std::string>(&param)) return Value{true, 0, *text};
    return Value{false, std::get<std::int32_t>(param), {}};
}

class Machine {
public:
    Machine(std::span<const CapabilityParam> params, StaticVariables& statics) : statics_(statics) {
        for (std::size_t i = 0; i < params.size() && i < kParamCount; ++i) params_[i] = value_of(params[i]);
    }

    std::string run(std::string_view s) {
        std::size_t pos = 0;
        while (pos < s.size() && out_.size() < kMaxOutput) {
            if (s[pos] != '%') {
                std::size_t next = std::min(s.find('%', pos), s.size());
                out_.append(s.substr(pos, next - pos));
                pos = next;
                continue;
            }
            Code code = read_code(s, pos);
            pos = code.end;
            if (code.kind == Code::Kind::Conversion) {
                convert(code.conversion);
            } else if (code.kind == Code::Kind::Operator) {
                if (code.op == 't' && pop_number() == 0) pos = skip_branch(s, pos, true);
                if (code.op == 'e') pos = skip_branch(s, pos, false);
                apply(code);
            }
        }
        if (out_.size() > kMaxOutput) out_.resize(kMaxOutput);
        return std::move(out_);
    }

private:
    void push(Value value) {
        if (stack_.size() < kStackLimit) stack_.push_back(std::move(value));
    }
    void push(std::int32_t number) { push(Value{false, number, {}}); }

    // An empty stack gives a 0 that is both no number and no text.
    Value pop() {
        if (stack_.empty()) return Value{};
        Value top = std::move(stack_.back());
        stack_.pop_back();
        return top;
    }

    // Text counts as 0 where a number is wanted.
    std::int32_t pop_number() {
        Value top = pop();
        return top.is_text ? 0 : top.number;
    }

    // A number counts as empty text where text is wanted.
    std::string pop_text() {
        Value top = pop();
        return top.is_text ? std::move(top.text) : std::string();
    }

    void convert(const Conversion& conversion) {
        switch (conversion.letter) {
            case 's': out_ += formatted(conversion, pop_text().c_str()); break;
            case 'd': out_ += formatted(conversion, static_cast<int>(pop_number())); break;
            default: out_ += formatted(conversion, static_cast<unsigned>(pop_number())); break;
        }
    }

    std::int32_t* variable(unsigned char name) {
        if (name >= 'a' && name <= 'z') return &dynamic_[name - 'a'];
        if (name >= 'A' && name <= 'Z') return &statics_.values[name - 'A'];
        return nullptr;
    }

    void apply(const Code& code) {
        switch (code.op) {
            case '%': out_ += '%'; break;
            // The compiled format writes NUL as \200, which terminals take for
            // NUL; a real NUL would end the sequence for C callers.
            case 'c': {
                auto byte = static_cast<char>(pop_number());
                out_ += byte == 0 ? '\200' : byte;
                break;
            }
            case 'p':
                if (code.operand >= '1' && code.operand <= '9') push(params_[code.operand - '1']);
                break;
            case 'P':
                if (std::int32_t* slot = variable(code.operand)) *slot = pop_number();
                break;
            case 'g':
                if (std::int32_t* slot = variable(code.operand)) push(*slot);
                break;
            case '\'': push(static_cast<std::int32_t>(code.operand)); break;
            case '{': push(code.constant); break;
            case 'l': push(static_cast<std::int32_t>(pop_text().size())); break;
            case '!': push(std::int32_t{pop_number() == 0}); break;
            case '~': push(~pop_number()); break;
            case 'i':
                for (std::size_t i = 0; i < 2; ++i) {
                    if (!params_[i].is_text) params_[i].number = wrap(std::int64_t{params_[i].number} + 1);
                }
                break;
            default:
                if (is_one_of(code.op, "+-*/m&|^=><AO")) {
                    std::int32_t y = pop_number();
                    std::int32_t x = pop_number();
                    push(binary(code.op, x, y));
                }
                break;  // %?, %t, %e, %; steer run(); unknown codes do nothing
        }
    }

    std::array<Value, kParamCount> params_{};
    StaticVariables& statics_;
    std::array<std::int32_t, 26> dynamic_{};
    std::vector<Value> stack_;
    std::string out_;
};

}  // namespace

std::string expand_capability(std::string_view capability, std::span<const CapabilityParam> params,
                              StaticVariables& statics) {
    return Machine(params, statics).run(capability);
}

std::string expand_capability(std::string_view capability, std::span<const CapabilityParam> params) {
    StaticVariables fresh;
    return expand_capability(capability, params, fresh);
}

std::string without_padding(std::string_view sequence) {
    std::string out;
    std::size_t i = 0;
    while (i < sequence.size()) {
        if (sequence.compare(i, 2, "$<") == 0) {
            std::size_t end = i + 2;
            while (end < sequence.size() && is_one_of(sequence[end], "0123456789.*/")) ++end;
            if (end < sequence.size() && sequence[end] == '>' && end > i + 2) {
                i = end + 1;
                continue;
            }
        }
        out += sequence[i++];
    }
    return out;
}

}  // namespace terminfo
