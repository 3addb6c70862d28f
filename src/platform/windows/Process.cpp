// The Windows form of platform/Process.h: CreateProcessW with a command line quoted so that the
// program's C runtime splits it back into exactly the arguments given.
#include "platform/Process.h"

#include "platform/windows/SystemText.h"

#include <chrono>
#include <thread>
#include <windows.h>

namespace platform {

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it holds a
// blank or a quote, with the backslashes before a quote doubled.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

} // namespace

std::optional<util::Failure> startProgramAndWait(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments,
                                                 int timeoutMs,
                                                 const std::function<void()>& whileWaiting,
                                                 std::shared_ptr<std::atomic<bool>> ended) {
    std::wstring line;
    appendQuoted(line, program.wstring());
    for (const std::string& a : arguments) {
        line += L' ';
        appendQuoted(line, windows::toWide(a));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The program's own path is given: the search of the system's path is never asked.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &info)) {
        return util::Failure{windows::lastErrorText()};
    }
    ::CloseHandle(info.hThread);
    const HANDLE process = info.hProcess;
    if (ended == nullptr) {
        ended = std::make_shared<std::atomic<bool>>(false);
    }
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (;;) {
        if (::WaitForSingleObject(process, 0) != WAIT_TIMEOUT) {
            ::CloseHandle(process);
            ended->store(true);
            return std::nullopt;
        }
        if (clock::now() - start >= std::chrono::milliseconds(timeoutMs)) {
            // Left running: a thread keeps the handle and tells when it ends.
            std::thread([process, ended] {
                ::WaitForSingleObject(process, INFINITE);
                ::CloseHandle(process);
                ended->store(true);
            }).detach();
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (whileWaiting) {
            whileWaiting();
        }
    }
}

std::filesystem::path executableFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return {};
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
