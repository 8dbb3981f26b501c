#include "platform/command_line.hpp"

namespace platform {

std::wstring quote_windows_argument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        return std::wstring(argument);
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Backslashes before a quote are escapes: double them, then escape the quote.
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');  // elsewhere they stand for themselves
        }
        backslashes = 0;
        quoted += c;
    }
    // Backslashes before the closing quote would escape it: double them.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring windows_command_line(std::wstring_view program, const std::vector<std::wstring>& arguments) {
    // The first word ends at the next quote when it starts with one, else
    // at a blank; a path holds no quotes, so plain quoting is enough.
    std::wstring line;
    if (!program.empty() && program.find_first_of(L" \t") == std::wstring_view::npos) {
        line = program;
    } else {
        line = L"\"" + std::wstring(program) + L"\"";
    }
    for (const std::wstring& argument : arguments) {
        line += L' ';
        line += quote_windows_argument(argument);
    }
    return line;
}

}  // namespace platform
