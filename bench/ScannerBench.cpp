// quorrin-bench: the scanner's core path (the scan and the list text) on
// generated scripts of each shape at 1 to 64 MiB, on one thread with each
// kernel set and on all threads. The throughput should be the same at every
// size: the scan is linear.
#include "ScriptShapes.h"

#include "ListPrinters.h"
#include "ScanTuning.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using quorrin::bench::ScriptShape;

// Takes the list text as a writer would, without keeping it.
class CountingSink : public quorrin::TextSink
{
public:
    bool Text(std::string_view text) override
    {
        benchmark::DoNotOptimize(text.data());
        bytes += text.size();
        return true;
    }
    std::size_t bytes = 0;
};

enum class Form
{
    Plain,
    Numbered,
    Count,
};

void BM_Scan(benchmark::State& state, ScriptShape shape, std::size_t mib,
             quorrin::ScanTuning tuning, Form form)
{
    const std::string script = quorrin::bench::MakeScript(shape, mib * quorrin::bench::kMiB);
    const quorrin::PlainListPrinter plain;
    const quorrin::NumberedListPrinter numbered("script.ipt");
    const quorrin::CountPrinter count("script.ipt");
    const quorrin::ListPrinter* const printers[] = {&plain, &numbered, &count};
    const quorrin::ListPrinter& printer = *printers[static_cast<int>(form)];
    std::size_t commands = 0;
    for (auto _ : state)
    {
        CountingSink sink;
        commands = quorrin::ScanScriptTuned(script, printer, sink, tuning, nullptr);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["time_per_MiB"] = benchmark::Counter(
        static_cast<double>(state.iterations() * mib),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Register(const std::string& name, ScriptShape shape, std::size_t mib,
              const quorrin::ScanTuning& tuning, Form form)
{
    benchmark::RegisterBenchmark(name.c_str(), BM_Scan, shape, mib, tuning, form)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Scan/SHAPE/SIZE/1thread/SET and Scan/SHAPE/SIZE/NthreadS make the plain
// list; ScanNumbered/ and ScanCount/ the -n and -c forms on all threads.
void RegisterAll()
{
    for (ScriptShape shape : quorrin::bench::kAllShapes)
        for (std::size_t mib : {1, 4, 16, 64})
        {
            const std::string shapeName = quorrin::bench::ShapeName(shape);
            const std::string size = std::to_string(mib) + "MiB";
            for (const quorrin::KernelSet* set : quorrin::KernelSetsHere())
            {
                std::string name = "Scan/" + shapeName;
                name += "/" + size + "/1thread/" + set->name;
                Register(name, shape, mib, {set, quorrin::DefaultTuning(0).chunkBytes, 1},
                         Form::Plain);
            }
            const quorrin::ScanTuning all = quorrin::DefaultTuning(mib * quorrin::bench::kMiB);
            std::string rest = shapeName;
            rest += "/" + size + "/" + std::to_string(all.threads) + "threads";
            Register("Scan/" + rest, shape, mib, all, Form::Plain);
            Register("ScanNumbered/" + rest, shape, mib, all, Form::Numbered);
            Register("ScanCount/" + rest, shape, mib, all, Form::Count);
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
