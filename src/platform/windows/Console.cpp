// The Windows form of platform/Console.h.
#include "platform/Console.h"

#include "platform/AtomicFile.h"
#include "platform/windows/SystemText.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace platform {

namespace {

bool isOpen(int fd) {
    return ::_get_osfhandle(fd) != -1;
}

std::atomic<bool>* g_stopFlag = nullptr;

// Ctrl+C, Ctrl+Break, the console window closed, the user logging off: the program stops its
// work and ends by itself. Windows ends the process when the handler of a close, log-off or
// shut-down event returns, so that handler waits a little for the work to stop.
BOOL WINAPI onControl(DWORD event) {
    if (g_stopFlag == nullptr) {
        return FALSE;
    }
    g_stopFlag->store(true);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        ::Sleep(4000);
    }
    return TRUE;
}

} // namespace

bool standInForClosedStreams() {
    bool outputWasClosed = false;
    // _open takes the lowest free descriptor: each stand-in lands where its stream was. The
    // stand-in of standard output is opened for reading, so every write to it fails.
    if (!isOpen(0)) {
        (void)::_open("NUL", _O_RDONLY | _O_BINARY);
    }
    if (!isOpen(1)) {
        outputWasClosed = true;
        (void)::_open("NUL", _O_RDONLY | _O_BINARY);
    }
    if (!isOpen(2)) {
        (void)::_open("NUL", _O_WRONLY | _O_BINARY);
    }
    // Output goes out as written: no line ending is turned into two characters.
    (void)::_setmode(1, _O_BINARY);
    (void)::_setmode(2, _O_BINARY);
    return outputWasClosed;
}

int writeStandardOutput(std::string_view data) {
    errno = 0;
    return writeAll(1, data) ? 0 : (errno != 0 ? errno : EIO);
}

int closeStandardOutput() {
    const intptr_t handle = ::_get_osfhandle(1);
    if (handle != -1 && ::GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_DISK &&
        !::FlushFileBuffers(reinterpret_cast<HANDLE>(handle))) {
        return EIO;
    }
    (void)::_close(1);
    return 0;
}

bool isTerminal(std::FILE* stream) {
    // _isatty would count NUL as well: only a console has a console mode.
    const intptr_t handle = ::_get_osfhandle(::_fileno(stream));
    DWORD mode = 0;
    return handle != -1 && ::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode);
}

int terminalRows(std::FILE* stream) {
    const intptr_t handle = ::_get_osfhandle(::_fileno(stream));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (handle == -1 || !::GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(handle), &info)) {
        return 0;
    }
    return info.srWindow.Bottom - info.srWindow.Top + 1;
}

void stopOnTermination(std::atomic<bool>* flag) {
    g_stopFlag = flag;
    ::SetConsoleCtrlHandler(onControl, TRUE);
}

std::vector<std::string> commandLineArguments(int argc, char* argv[]) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(windows::fromWide(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

} // namespace platform
