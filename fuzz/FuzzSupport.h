#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

// What every fuzz target shares: the readers take files, so an input is written to a file of
// this process first (in /dev/shm where there is one), and a property that does not hold
// stops the run as a crash, with the input kept by libFuzzer.
namespace fuzz {

inline const std::filesystem::path& scratchFolder() {
    // Made once and removed at exit; never destroyed, so the exit handler can still use it.
    static const std::filesystem::path* const folder = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        auto* f = new std::filesystem::path(base / ("tessaron-fuzz-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*f);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return f;
    }();
    return *folder;
}

// `data` as the file `name` of the scratch folder.
inline std::filesystem::path asFile(std::string_view data, const std::string& name) {
    const std::filesystem::path path = scratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return path;
}

inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property that must hold for every input.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", what);
        std::abort();
    }
}

} // namespace fuzz
