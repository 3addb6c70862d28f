// The benchmarks, then the summary of every compared figure: its floor, platform, ratio (the
// median of interleaved pairs, with the spread), target and verdict. Exits with 1 when a probe
// failed.
#include "Verdicts.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using bench_support::Verdict;
    bench_support::printVerdicts({
        Verdict{"DALI Access, opening to first idle, wall",
                "a bare modal dialog with one table",
                "",
                {},
                1.3},
        Verdict{"DALI Access, opening to first idle, CPU",
                "a bare modal dialog with one table",
                "",
                {},
                1.3},
        Verdict{"DALI Access, opening to first frame, wall",
                "a bare modal dialog with one table",
                "",
                {},
                1.25},
        Verdict{"DALI Access, opening to first frame, CPU",
                "a bare modal dialog with one table",
                "",
                {},
                1.25},
        Verdict{"start to first frame, wall", "a bare label program", "", {}, 1.15},
        Verdict{"start to first frame, CPU", "a bare label program", "", {}, 1.15},
        // The start's line, carried on to the moment the user can act.
        Verdict{"start to first idle, wall", "a bare label program", "", {}, 1.15},
        Verdict{"start to first idle, CPU", "a bare label program", "", {}, 1.15},
        Verdict{"tessaron-cli build, maximal, whole process, CPU",
                "pugixml parse, 3 files as one set",
                "",
                {},
                1.2},
        Verdict{"tessaron-cli build, maximal, whole process, wall",
                "pugixml parse, 3 files as one set",
                "",
                {},
                1.2},
        Verdict{"tessaron-cli report, maximal, long names, PDF, wall",
                "cells laid out and drawn on a PDF",
                "",
                {},
                1.5},
    });
    return bench_support::probeFailed() ? 1 : 0;
}
