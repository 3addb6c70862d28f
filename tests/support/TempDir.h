/*
 * Gives tests a scratch folder tied to an object's lifetime, plus helpers that make repeatable
 * bytes and move whole files to and from disk unchanged.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("tessaron-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        // With an error code passed, neither call below throws on a file system error, which would
        // end the program from a destructor.
        std::error_code ec;
        // A test may have taken away the owner's rights on the folder; without them its entries
        // could not be listed or removed. Only the folder itself is changed, not what is in it.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the same folder a second time, while the other object may still be using
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // `name` must be relative: an absolute one replaces the folder's path instead of extending it.
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// `n` bytes of a fixed pseudo-random sequence: the same for the same seed.
inline std::string randomData(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) {
        // One draw per byte, keeping its low 8 bits, so a shorter result is a prefix of a longer
        // one from the same seed.
        c = static_cast<char>(rng());
    }
    return out;
}

inline void writeFile(const std::filesystem::path& path, const std::string& data) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testing_support
