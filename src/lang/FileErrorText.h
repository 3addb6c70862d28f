#pragma once

#include "util/FileError.h"

#include <string>

namespace lang {

class StringTable;

// The user's text for a file error, the same wherever the file is read: "This document is not
// well-formed XML: PATH : line L, column C: the parser's words" or "This file could not be read:
// PATH : the reason".
std::string fileErrorText(const StringTable& table, const util::FileError& error);

} // namespace lang
