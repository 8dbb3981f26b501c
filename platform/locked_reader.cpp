// The portable half of the locked reader: moving it and letting it go.
#include "platform/locked_reader.hpp"

#include <utility>

namespace platform {

LockedReader::LockedReader(LockedReader&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = -1;
}

LockedReader& LockedReader::operator=(LockedReader&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = -1;
    }
    return *this;
}

LockedReader::~LockedReader() { close(); }

}  // namespace platform
