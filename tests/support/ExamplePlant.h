#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The images a build writes into a configuration's bin.
inline const char* const kImageNames[] = {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"};

// The images in `config`'s bin, in the order of kImageNames (empty where one is missing).
inline std::vector<std::string> imagesIn(const std::filesystem::path& config) {
    std::vector<std::string> images;
    for (const char* name : kImageNames) {
        images.push_back(readFile(config / "bin" / name));
    }
    return images;
}

// The example configuration Plant1 copied to `config`, without the images someone built in it.
inline void copyExamplePlant(const std::filesystem::path& config) {
    const std::filesystem::path example = std::filesystem::path(TESSARON_EXAMPLES_DIR) / "Plant1";
    std::filesystem::copy(example, config, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(config / "bin");
}

// The example's ParGen.xml written into `config` with `ip` as the last part of its address (the
// example has 50): two addresses, two different sets of images.
inline void writeExampleAddress(const std::filesystem::path& config, const std::string& ip) {
    std::string parGen =
        readFile(std::filesystem::path(TESSARON_EXAMPLES_DIR) / "Plant1" / "ParGen.xml");
    const std::string old = "<MTCPs_IP4>50</MTCPs_IP4>";
    parGen.replace(parGen.find(old), old.size(), "<MTCPs_IP4>" + ip + "</MTCPs_IP4>");
    writeFile(config / "ParGen.xml", parGen);
}

} // namespace testing_support
