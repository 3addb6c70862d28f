#pragma once

namespace app {
struct AppState;
}

namespace cli {

// The build's part of `tessaron-cli check`: compiles the images as `build` would, writing
// nothing, so that check refuses what build refuses. -1 when the build would succeed,
// otherwise the exit code (1: the build refuses the documents, its message on standard output;
// 2: a document cannot be read, its message on standard error).
int checkBuild(const app::AppState& state);

} // namespace cli
