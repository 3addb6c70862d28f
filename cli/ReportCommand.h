#pragma once

namespace cli {

// tessaron-cli report [--language NAME] CONFIG_DIR OUT.html|OUT.pdf: the as-built report of a
// configuration, HTML or PDF by the extension of OUT, written atomically. The texts are those of
// the language file NAME of the workspace's LANGUAGE folder, by default of the language kept in
// the workspace's Tessaron.xml, else English. Exit status 0: written, the configuration passes;
// 1: written, and it states at its top why the configuration does not pass (also said on
// standard error); 2: nothing written (arguments, language, folder, or the file could not be
// written), the reason on standard error.
int reportCommand(int argc, char* argv[]);

} // namespace cli
