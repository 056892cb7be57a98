// quorrin-bench: the scanner's core path (line breaks, trigger search,
// command lines) on generated scripts of each shape at 1 to 64 MiB. The
// throughput should be the same at every size: the scan is linear.
#include "ScriptShapes.h"

#include "CommandListText.h"
#include "TriggerScanner.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using quorrin::bench::ScriptShape;

void BM_Scan(benchmark::State& state, ScriptShape shape, std::size_t mib)
{
    const std::string script = quorrin::bench::MakeScript(shape, mib * quorrin::bench::kMiB);
    std::string text;
    std::size_t commands = 0;
    for (auto _ : state)
    {
        // The scan takes its bytes, so each run needs a fresh copy.
        state.PauseTiming();
        text = script;
        state.ResumeTiming();

        const quorrin::ScriptScan scan = quorrin::ScanScript(std::move(text));
        const std::string lines = quorrin::CommandLines(scan.text, scan.commands);
        benchmark::DoNotOptimize(lines.data());
        commands = scan.commands.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["time_per_MiB"] = benchmark::Counter(
        static_cast<double>(state.iterations() * mib),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RegisterAll()
{
    for (ScriptShape shape : quorrin::bench::kAllShapes)
        for (std::size_t mib : {1, 4, 16, 64})
        {
            const std::string name = std::string("Scan/") + quorrin::bench::ShapeName(shape) + "/" +
                                     std::to_string(mib) + "MiB";
            benchmark::RegisterBenchmark(name.c_str(), BM_Scan, shape, mib)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
