#pragma once

// Who this program is, and the names it gives a configuration's files. Includes nothing, so
// that every part of the program can use it without taking in anything else.
// The program's version: written here only (the build and the package read it from this line).
#define TESSARON_VERSION "1.400"

namespace identity {

inline constexpr const char* kTitleText = "Orvane - Configurator SW40217 - DALI / Modbus Slave ";
inline constexpr const char* kSwCode = "SW40217";
inline constexpr const char* kSwDesc = "DALI / Modbus Slave - Converter";
inline constexpr const char* kSwVersion = TESSARON_VERSION;
inline constexpr const char* kDocumentCode = "MN40217";
inline constexpr const char* kDefaultIpAddress = "192.168.2.205";
inline constexpr const char* kDefaultLanguage = "English";

// The comment written after the root of every document: "SW_VERSION = " and kSwVersion.
inline constexpr const char* kVersionComment = "SW_VERSION = " TESSARON_VERSION;

// The documents of a configuration folder and the folder of its images.
inline constexpr const char* kParGenFile = "ParGen.xml";
inline constexpr const char* kDaliAccessFile = "DALI_Access.xml";
inline constexpr const char* kDali2AccessFile = "DALI2_Access.xml";
inline constexpr const char* kBinFolder = "bin";

} // namespace identity
