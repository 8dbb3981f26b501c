// Windows: child processes through CreateProcessW, and the running process.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <shared_mutex>

#include "platform/command_line.hpp"
#include "platform/console.hpp"
#include "platform/leftover_record.hpp"
#include "platform/leftovers.hpp"
#include "platform/process.hpp"
#include "platform/windows/recorded_child.hpp"
#include "platform/windows/win32.hpp"
#include "platform/windows_path_text.hpp"

namespace fs = std::filesystem;

namespace platform {

using windows::as_handle;
using windows::as_intptr;
using windows::last_error;
using windows::UniqueHandle;
using windows::utf8_from_wide;
using windows::wide_from_utf8;

namespace {

bool same_name(std::wstring_view a, std::wstring_view b) {
    // Environment names are compared without regard to case, as Windows does.
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

bool name_before(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_LESS_THAN;
}

// The name of one "NAME=value" entry. Hidden entries such as "=C:=C:\dir"
// begin with "=", which belongs to their name.
std::wstring_view name_of(std::wstring_view entry) {
    std::size_t eq = entry.find(L'=', 1);
    return entry.substr(0, eq == std::wstring_view::npos ? entry.size() : eq);
}

// Every entry of this process's environment block, in its order.
std::vector<std::wstring> current_environment() {
    std::vector<std::wstring> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (block == nullptr) return entries;
    for (const wchar_t* entry = block; *entry != L'\0'; entry += entries.back().size() + 1) {
        entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(block);
    return entries;
}

// The child's environment block: ours, minus the overridden and removed
// names, plus the overrides (a later one for the same name wins), sorted by
// name as Windows keeps it, ending with an empty entry.
std::wstring child_environment_block(const EnvOverrides& overrides, const std::vector<std::string>& removals) {
    std::vector<std::wstring> names_out;
    std::vector<std::wstring> added;
    for (std::size_t i = overrides.size(); i-- > 0;) {
        std::wstring name = wide_from_utf8(overrides[i].first);
        bool later_wins = std::any_of(names_out.begin(), names_out.end(), [&](const std::wstring& n) { return same_name(n, name); });
        names_out.push_back(name);
        if (!later_wins) added.push_back(name + L"=" + wide_from_utf8(overrides[i].second));
    }
    for (const std::string& removed : removals) names_out.push_back(wide_from_utf8(removed));

    std::vector<std::wstring> entries;
    for (std::wstring& entry : current_environment()) {
        std::wstring_view name = name_of(entry);
        bool dropped = std::any_of(names_out.begin(), names_out.end(), [&](const std::wstring& n) { return same_name(n, name); });
        if (!dropped) entries.push_back(std::move(entry));
    }
    entries.insert(entries.end(), added.begin(), added.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::wstring& a, const std::wstring& b) { return name_before(name_of(a), name_of(b)); });

    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

// The full form of a path, relative to the current directory when it is
// relative. An extended-length path (\\?\) is taken as it is, as its form asks.
Result<std::wstring> full_path(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) return last_error();
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

// A bare program name, looked for in the directories of PATH alone and in
// their order, as a shell looks (SearchPathW would try the current directory
// and the system's own first). ".exe" is added to a name without extension.
Result<std::wstring> search_path(const fs::path& program) {
    std::wstring name = program.native();
    if (!program.has_extension()) name += L".exe";
    const std::wstring path = wide_from_utf8(get_env("PATH").value_or(""));
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = std::min(path.find(L';', start), path.size());
        std::wstring dir = path.substr(start, end - start);
        start = end + 1;
        std::erase(dir, L'"');  // a shell takes a quoted entry without its quotes
        if (dir.empty()) continue;
        if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
        const std::wstring candidate = dir + name;
        const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return full_path(candidate);
        }
    }
    return windows::win32_error(ERROR_FILE_NOT_FOUND);
}

// The program to start: a path with a directory in it as it is (against the
// current directory when relative), a bare name from PATH. A batch file is
// refused: Windows would start it through cmd.exe, which reads the command
// line again by rules of its own, so that an argument could become a command.
Result<std::wstring> program_to_run(const fs::path& program) {
    if (program.empty()) return windows::win32_error(ERROR_FILE_NOT_FOUND).with_path(program);
    Result<std::wstring> resolved =
        program.has_parent_path() || program.has_root_name() ? full_path(program.native()) : search_path(program);
    if (!resolved) return std::move(resolved).error().with_path(program);
    if (is_batch_file_name(utf8_from_wide(*resolved))) {
        return Error{std::make_error_code(std::errc::executable_format_error),
                     "a batch file runs through cmd.exe, which would read its arguments as commands; start the program itself",
                     fs::path(*resolved)};
    }
    return resolved;
}

struct PipePair {
    UniqueHandle read;
    UniqueHandle write;
};

Result<PipePair> make_pipe() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, nullptr, 64 * 1024)) return last_error();
    return PipePair{UniqueHandle(read), UniqueHandle(write)};
}

PipeEnd pipe_end(UniqueHandle& handle) {
    return handle.valid() ? PipeEnd(as_intptr(handle.release())) : PipeEnd();
}

Status make_inheritable(const UniqueHandle& handle) {
    if (!::SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return last_error();
    return {};
}

// The attribute list that limits what the child inherits to its three
// standard handles.
class InheritedHandles {
public:
    Status init(HANDLE* handles, std::size_t count) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_ = std::make_unique<char[]>(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
        if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
            list_ = nullptr;
            return last_error();
        }
        if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, count * sizeof(HANDLE),
                                         nullptr, nullptr)) {
            return last_error();
        }
        return {};
    }
    ~InheritedHandles() {
        if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
    }
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::unique_ptr<char[]> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// A job that ends its processes once its last handle is closed, or nothing
// where the system refuses one. Its processes' children join it too.
UniqueHandle make_job() {
    UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.valid()) return {};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) return {};
    return job;
}

// An inheritable copy of one of this process's standard handles, for a
// child that shares them.
UniqueHandle inheritable_copy(DWORD which) {
    HANDLE own = ::GetStdHandle(which);
    HANDLE copy = nullptr;
    if (own == nullptr || own == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return {};
    }
    return UniqueHandle(copy);
}

HANDLE duplicate_for_record(HANDLE handle) {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

}  // namespace

std::uint64_t Child::id() const { return ::GetProcessId(as_handle(process_)); }

Child::Child(Child&& other) noexcept
    : process_(std::exchange(other.process_, 0)),
      group_(std::exchange(other.group_, 0)),
      exit_code_(other.exit_code_),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        if (process_ != 0) ::CloseHandle(as_handle(process_));
        if (group_ != 0) ::CloseHandle(as_handle(group_));
        process_ = std::exchange(other.process_, 0);
        group_ = std::exchange(other.group_, 0);
        exit_code_ = other.exit_code_;
        stdin_ = std::move(other.stdin_);
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
    }
    return *this;
}

Child::~Child() {
    if (process_ != 0) ::CloseHandle(as_handle(process_));
    if (group_ != 0) ::CloseHandle(as_handle(group_));
}

Result<std::uint32_t> Child::wait() {
    if (exit_code_) return *exit_code_;
    if (::WaitForSingleObject(as_handle(process_), INFINITE) != WAIT_OBJECT_0) return last_error();
    return reap();
}

Result<bool> Child::wait_until(std::chrono::steady_clock::time_point deadline) {
    if (exit_code_) return true;
    for (;;) {
        DWORD timeout = INFINITE;
        if (deadline != std::chrono::steady_clock::time_point::max()) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            timeout = static_cast<DWORD>(std::clamp<decltype(left)>(left, 0, INFINITE - 1));
        }
        DWORD waited = ::WaitForSingleObject(as_handle(process_), timeout);
        if (waited == WAIT_OBJECT_0) return true;
        if (waited != WAIT_TIMEOUT) return last_error();
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
}

// A child that has ended takes what is left of its job with it, and leaves
// the leftover record, which closes its own handles of it.
Result<std::uint32_t> Child::reap() {
    DWORD code = 0;
    if (!::GetExitCodeProcess(as_handle(process_), &code)) return last_error();
    if (group_ != 0) ::TerminateJobObject(as_handle(group_), 1);
    detail::LeftoverRecord& record = detail::LeftoverRecord::get();
    std::shared_lock gate(record.gate());
    if (std::optional<std::intptr_t> recorded = record.take_child(::GetProcessId(as_handle(process_)))) {
        windows::recorded_child(*recorded)->close();
        delete windows::recorded_child(*recorded);
    }
    exit_code_ = code;
    return *exit_code_;
}

Result<std::optional<std::uint32_t>> Child::try_wait() {
    if (exit_code_) return std::optional<std::uint32_t>(*exit_code_);
    // Asking the process object, not the exit code: a child may exit with
    // 259, the code that also means "still running".
    DWORD waited = ::WaitForSingleObject(as_handle(process_), 0);
    if (waited == WAIT_TIMEOUT) return std::optional<std::uint32_t>();
    if (waited != WAIT_OBJECT_0) return last_error();
    Result<std::uint32_t> code = reap();
    if (!code) return std::move(code).error();
    return std::optional<std::uint32_t>(*code);
}

Status Child::kill() {
    // The handles keep the process and job objects, so this is safe from any
    // thread at any time.
    if (group_ != 0 && ::TerminateJobObject(as_handle(group_), 1)) return {};
    if (!::TerminateProcess(as_handle(process_), 1)) {
        // A child that has ended already cannot be terminated; that is no error.
        if (::WaitForSingleObject(as_handle(process_), 0) == WAIT_OBJECT_0) return {};
        return last_error();
    }
    return {};
}

Result<Child> spawn_child(const ChildSpec& child) {
    Result<std::wstring> program = program_to_run(child.program);
    if (!program) return std::move(program).error();

    Result<PipePair> in = make_pipe();
    if (!in) return std::move(in).error();
    Result<PipePair> out = make_pipe();
    if (!out) return std::move(out).error();
    Result<PipePair> err = make_pipe();
    if (!err) return std::move(err).error();
    if (child.stdout_to) {
        // The file takes the place of the output pipe's write end.
        HANDLE file = ::CreateFileW(child.stdout_to->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return last_error().with_path(*child.stdout_to);
        out->write.reset(file);
        out->read.reset();
    }
    if (child.stdout_closed) {
        out->write.reset();
        out->read.reset();
    }
    if (child.shares_standard_streams) {
        in->read = inheritable_copy(STD_INPUT_HANDLE);
        in->write.reset();
        out->write = inheritable_copy(STD_OUTPUT_HANDLE);
        out->read.reset();
        err->write = inheritable_copy(STD_ERROR_HANDLE);
        err->read.reset();
    }
    HANDLE inherited[3];
    std::size_t count = 0;
    for (const UniqueHandle* end : {&in->read, &out->write, &err->write}) {
        if (!end->valid()) continue;
        if (Status inheritable = make_inheritable(*end); !inheritable) return Error(inheritable.error());
        inherited[count++] = end->get();
    }
    InheritedHandles attributes;
    if (Status listed = attributes.init(inherited, count); !listed) return Error(listed.error());

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in->read.get();
    startup.StartupInfo.hStdOutput = out->write.get();
    startup.StartupInfo.hStdError = err->write.get();
    startup.lpAttributeList = attributes.get();

    std::vector<std::wstring> args;
    args.reserve(child.args.size());
    for (const std::string& arg : child.args) args.push_back(wide_from_utf8(arg));
    std::wstring command_line = windows_command_line(child.program.wstring(), args);
    std::wstring environment = child_environment_block(child.env_overrides, child.env_removals);

    // Started and recorded under the record's gate: a child either exists
    // before the end of the process, and is ended by it, or never.
    detail::LeftoverRecord& record = detail::LeftoverRecord::get();
    std::shared_lock gate(record.gate());
    if (record.ending()) {
        return Error{std::make_error_code(std::errc::operation_canceled), "the process is ending", child.program};
    }
    // A job of its own, joined before the child runs a single instruction,
    // so that everything it starts is in the job too.
    UniqueHandle job = child.own_group ? make_job() : UniqueHandle();
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | (job.valid() ? CREATE_SUSPENDED : 0);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                          child.working_directory ? child.working_directory->c_str() : nullptr,
                          &startup.StartupInfo, &info)) {
        return last_error().with_path(child.program);
    }
    // Where the system refuses the job (an older Windows inside a job of a
    // CI runner), the child is ended alone, as before.
    if (job.valid() && !::AssignProcessToJobObject(job.get(), info.hProcess)) job.reset();
    if (flags & CREATE_SUSPENDED) ::ResumeThread(info.hThread);
    ::CloseHandle(info.hThread);
    auto* recorded = new windows::RecordedChild{duplicate_for_record(info.hProcess),
                                                job.valid() ? duplicate_for_record(job.get()) : nullptr};
    if (recorded->process != nullptr) {
        record.add_child(info.dwProcessId, reinterpret_cast<std::intptr_t>(recorded));
    } else {
        recorded->close();
        delete recorded;
    }
    gate.unlock();
    // The child's ends close here as the pairs go out of scope: from now on
    // only the child holds them.
    return Child(as_intptr(info.hProcess), as_intptr(job.release()), pipe_end(in->write), pipe_end(out->read),
                 pipe_end(err->read));
}

std::vector<std::string> process_arguments() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (argv == nullptr) return args;
    for (int i = 0; i < count; ++i) args.push_back(utf8_from_wide(argv[i]));
    ::LocalFree(argv);
    return args;
}

std::optional<std::string> get_env(std::string_view name) {
    std::wstring wide_name = wide_from_utf8(name);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (n < buffer.size()) return utf8_from_wide(std::wstring_view(buffer.data(), n));
        buffer.resize(n);
    }
}

std::vector<std::pair<std::string, std::string>> environment_entries() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::wstring& entry : current_environment()) {
        if (entry.empty() || entry.front() == L'=') continue;  // hidden per-drive directories
        std::size_t eq = entry.find(L'=');
        if (eq == std::wstring::npos) continue;
        entries.emplace_back(utf8_from_wide(std::wstring_view(entry).substr(0, eq)),
                             utf8_from_wide(std::wstring_view(entry).substr(eq + 1)));
    }
    return entries;
}

Result<fs::path> current_executable_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return last_error();
        if (n < buffer.size()) return fs::path(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string_view executable_suffix() { return ".exe"; }

// Windows has no broken-pipe signal: such a write fails with an error.
void ignore_broken_pipe_signal() {}

void ignore_file_size_limit_signal() {}

void exit_process(int status) {
    end_leftovers();
    finish_std_streams();
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(status));
}

void abort_process() {
    end_leftovers();
    std::abort();
}

}  // namespace platform
