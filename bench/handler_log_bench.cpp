// The cost of a diagnostic line that is not written: a level-0 line of the "input" category
// while that category is disabled, as the Magnus and SmartTech handlers log one per byte read.
// The Logger checks the level and the category before it formats anything; the reference case
// formats the message first and then hands it over, which is what a per-handler helper that
// does its own formatting costs on every byte.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>

#include "util/Logger.h"

namespace {

__attribute__((format(printf, 2, 3))) void formatThenLog(int level, const char* format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    Logger::Instance()->DiagnosticString(oidInput, level, "%s", text);
}

void disabledByteLineThroughLogger(benchmark::State& state)
{
    Logger* log = Logger::Instance();
    log->clrMask(oidAll);
    unsigned char byte = 0;
    for (auto _ : state) {
        log->DiagnosticString(oidInput, 0, "MagnusTouchHandler: byte 0x%02x", byte++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(disabledByteLineThroughLogger);

void disabledByteLineFormattedFirst(benchmark::State& state)
{
    Logger::Instance()->clrMask(oidAll);
    unsigned char byte = 0;
    for (auto _ : state) {
        formatThenLog(0, "MagnusTouchHandler: byte 0x%02x", byte++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(disabledByteLineFormattedFirst);

}  // namespace

BENCHMARK_MAIN();
