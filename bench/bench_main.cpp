/*
 * Runs the registered benchmarks, unless the first argument begins with the child prefix: the rest
 * of it is then startupChild's mode, handled before the benchmark library's argument check, which
 * would reject it.
 */
#include <benchmark/benchmark.h>
#include <cstring>

int startupChild(const char* mode, int argc, char** argv);

int main(int argc, char** argv) {
    // The start-up benchmark runs this same program as its measured child.
    constexpr const char* kChild = "--startup-child=";
    if (argc >= 2 && std::strncmp(argv[1], kChild, std::strlen(kChild)) == 0) {
        return startupChild(argv[1] + std::strlen(kChild), argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
