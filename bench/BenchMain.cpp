// The benchmark binary's report is all there is on standard output, so that
// `quillmarch_bench --benchmark_format=json` gives pure JSON: the report keeps the original standard
// output, and everything else written there (the game's log lines, from the module loader and the
// battles, and any other line a library prints) goes to standard error.
#include <benchmark/benchmark.h>

#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    std::fflush(stdout);
    const int report_fd = dup(STDOUT_FILENO);
    if (report_fd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("quillmarch_bench: cannot keep standard output for the report");
        return 1;
    }
    // The reporters write to std::cout.
    __gnu_cxx::stdio_filebuf<char> report(report_fd, std::ios::out);
    std::streambuf* const original = std::cout.rdbuf(&report);

    int status = 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        status = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();

    std::cout.flush();
    std::cout.rdbuf(original);
    return status;
}
