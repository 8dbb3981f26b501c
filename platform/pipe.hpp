// One end of an anonymous pipe, owned and closed by this object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

class PipeEnd {
public:
    PipeEnd() = default;
    explicit PipeEnd(std::intptr_t handle) : handle_(handle) {}
    PipeEnd(PipeEnd&& other) noexcept : handle_(other.release()) {}
    PipeEnd& operator=(PipeEnd&& other) noexcept;
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;
    ~PipeEnd() { close(); }

    bool is_open() const { return handle_ != kClosed; }
    void close();
    std::intptr_t release();
    std::intptr_t native() const { return handle_; }

    // Reads up to size bytes; 0 means end of input.
    Result<std::size_t> read(char* buffer, std::size_t size);
    // Reads until end of input and appends everything to out.
    Status read_to_end(std::string& out);
    // Writes every byte, retrying after interruptions.
    Status write_all(std::string_view bytes);

    static constexpr std::intptr_t kClosed = -1;

private:
    std::intptr_t handle_ = kClosed;
};

// The server end of a new named pipe that reads what one client writes, for
// tests that need a pipe of a given name (Windows). Elsewhere an error of the
// Unsupported kind.
Result<PipeEnd> create_named_pipe_server(std::string_view name);

// The path by which a client opens the named pipe of that name.
std::string named_pipe_path(std::string_view name);

}  // namespace platform
