// Text put together in a buffer of fixed size, for the reports written
// where nothing may be allocated (a signal handler). What does not fit is
// cut off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace runner {

template <std::size_t Capacity>
class FixedText {
public:
    FixedText& operator<<(std::string_view text) noexcept {
        for (char c : text) {
            if (size_ == Capacity) break;
            data_[size_++] = c;
        }
        return *this;
    }
    FixedText& operator<<(char c) noexcept { return *this << std::string_view(&c, 1); }
    // A number in decimal, with a minus sign when negative.
    FixedText& decimal(std::int64_t number) noexcept {
        if (number < 0) {
            *this << '-';
            return digits(0 - static_cast<std::uint64_t>(number), 10);
        }
        return digits(static_cast<std::uint64_t>(number), 10);
    }
    FixedText& decimal(std::uint64_t number) noexcept { return digits(number, 10); }
    // "0x" and the number in lower-case hex.
    FixedText& hex(std::uint64_t number) noexcept {
        *this << "0x";
        return digits(number, 16);
    }

    std::string_view view() const noexcept { return std::string_view(data_, size_); }

private:
    FixedText& digits(std::uint64_t number, unsigned base) noexcept {
        char reversed[24];
        std::size_t count = 0;
        do {
            reversed[count++] = "0123456789abcdef"[number % base];
            number /= base;
        } while (number != 0);
        while (count > 0) *this << reversed[--count];
        return *this;
    }

    char data_[Capacity];
    std::size_t size_ = 0;
};

}  // namespace runner
