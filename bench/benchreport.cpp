// The benchmark's run and report: the checks of what the filter selects, the timings, and per operation the
// time of each library and the ratio ours / theirs.
#include "benchcommon.h"
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

namespace Bench {

namespace {

std::string Shown(double milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", milliseconds);
    return text;
}

// Keeps the real time of every run by benchmark name: the median when repeated, else the single run.
class CCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                failed.push_back(name + ": " + run.error_message);
            } else if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : times.count(name) == 0) {
                times[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::vector<std::string> failed;
};

// Whether a benchmark filter (a regular expression, or one led by '-' to leave out) takes any run of the
// comparison, so that checks are run only for what will be timed.
bool Selected(const CComparison& comparison, const std::string& filter)
{
    if (filter.empty() || filter == "." || filter == "all") {
        return true;
    }
    const bool negative = filter[0] == '-';
    const std::regex pattern(negative ? filter.substr(1) : filter);
    for (const CComparison::CRun& run : comparison.Runs()) {
        if (std::regex_search(comparison.Operation() + "/" + run.Library, pattern) != negative) {
            return true;
        }
    }
    return false;
}

} // namespace

int RunAll(int argc, char** argv)
{
    bool quick = false;
    bool minTimeGiven = false;
    bool repetitionsGiven = false;
    std::string filter;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            quick = true;
        } else {
            if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) {
                filter = argv[i] + 19;
            }
            minTimeGiven = minTimeGiven || std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
            repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    cv::setNumThreads(1);
    MakePages();

    std::vector<const CComparison*> active;
    for (const CComparison& comparison : Comparisons()) {
        if (!Selected(comparison, filter)) {
            continue;
        }
        bool available = true;
        for (const std::wstring& name : comparison.Required()) {
            if (!IsRegistered(name.c_str())) {
                std::printf("skip  %-28s %ls is not registered\n", comparison.Operation().c_str(), name.c_str());
                available = false;
            }
        }
        if (available) {
            active.push_back(&comparison);
        }
    }

    bool agreed = true;
    for (const CComparison* comparison : active) {
        for (const auto& check : comparison->Checks()) {
            std::string why;
            try {
                why = check();
            } catch (const std::exception& error) {
                why = std::string("threw: ") + error.what();
            }
            std::printf("check %-28s %s\n", comparison->Operation().c_str(), why.empty() ? "agrees" : ("DISAGREES: " + why).c_str());
            agreed = agreed && why.empty();
        }
    }
    if (!agreed) {
        std::fprintf(stderr, "tessel_bench: the results of some comparisons disagree; no timing done\n");
        ReleasePages();
        return 1;
    }

    for (const CComparison* comparison : active) {
        for (const CComparison::CRun& run : comparison->Runs()) {
            const std::function<void()> body = run.Run;
            auto* registered = benchmark::RegisterBenchmark((comparison->Operation() + "/" + run.Library).c_str(),
                [body](benchmark::State& state) {
                    for (auto _ : state) {
                        try {
                            body();
                        } catch (const std::exception& error) {
                            state.SkipWithError(error.what());
                            break;
                        }
                    }
                });
            registered->Unit(benchmark::kMillisecond)->UseRealTime();
            // Settings of a benchmark win over the command line's, so they are only made where it says nothing.
            if (quick) {
                registered->Iterations(1);
            } else {
                if (!minTimeGiven) {
                    registered->MinTime(0.5);
                }
                if (!repetitionsGiven) {
                    registered->Repetitions(3)->ReportAggregatesOnly(true);
                }
            }
        }
    }
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\n%-28s %-18s %12s %14s\n", "operation", "library", "ms", "ours / theirs");
    for (const CComparison* comparison : active) {
        const auto timeOf = [&](const CComparison::CRun& run) {
            const auto found = collector.times.find(comparison->Operation() + "/" + run.Library);
            return found == collector.times.end() ? -1.0 : found->second;
        };
        bool ran = false;
        for (const CComparison::CRun& run : comparison->Runs()) {
            ran = ran || timeOf(run) >= 0;
        }
        if (!ran) {
            continue;
        }
        double ours = -1;
        for (const CComparison::CRun& run : comparison->Runs()) {
            if (run.IsOurs) {
                ours = timeOf(run);
            }
        }
        const char* operation = comparison->Operation().c_str();
        for (const CComparison::CRun& run : comparison->Runs()) {
            const double time = timeOf(run);
            const std::string shown = time < 0 ? "-" : Shown(time);
            const std::string ratio = run.IsOurs || ours <= 0 || time <= 0 ? "" : Shown(ours / time);
            std::printf("%-28s %-18s %12s %14s\n", operation, run.Library.c_str(), shown.c_str(), ratio.c_str());
            operation = "";
        }
    }
    for (const std::string& failure : collector.failed) {
        std::fprintf(stderr, "tessel_bench: %s\n", failure.c_str());
    }
    std::fflush(stdout);
    ReleasePages();
    return collector.failed.empty() ? 0 : 1;
}

} // namespace Bench
