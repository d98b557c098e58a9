// The benchmark's run and report: the checks of what the filter selects, the timings, and per operation the
// time of each library and the ratio ours / theirs.
#include "benchcommon.h"
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include "toolset/simdroad.h"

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

// What one road's run found: the time of every benchmark and the digest of our images per operation.
struct CRoadRun {
    std::map<std::string, double> times;
    std::map<std::string, uint64_t> digests;
};

void WriteRoadRun(const std::string& file, const CRoadRun& run)
{
    std::ofstream out(file);
    for (const auto& digest : run.digests) {
        out << "digest " << digest.first << ' ' << digest.second << '\n';
    }
    for (const auto& time : run.times) {
        out << "time " << time.first << ' ' << time.second << '\n';
    }
}

bool ReadRoadRun(const std::string& file, CRoadRun& run)
{
    std::ifstream in(file);
    std::string kind, name;
    while (in >> kind >> name) {
        if (kind == "digest") {
            in >> run.digests[name];
        } else {
            in >> run.times[name];
        }
    }
    return in.eof();
}

// The program again on the other road, with the same arguments; its findings come back through a file.
bool RunOtherRoad(char** argv, const std::vector<std::string>& passed, Image::Simd::TRoad road, CRoadRun& run)
{
    char file[] = "/tmp/tessel_bench_road_XXXXXX";
    const int handle = mkstemp(file);
    if (handle < 0) {
        return false;
    }
    close(handle);
    std::vector<std::string> words{ argv[0] };
    words.insert(words.end(), passed.begin(), passed.end());
    words.push_back(std::string("--road=") + Image::Simd::RoadName(road));
    words.push_back(std::string("--road-report=") + file);
    std::vector<char*> childArgs;
    for (std::string& word : words) {
        childArgs.push_back(&word[0]);
    }
    childArgs.push_back(nullptr);
    std::fflush(stdout);
    pid_t child = 0;
    int status = -1;
    const bool ran = posix_spawn(&child, argv[0], nullptr, nullptr, childArgs.data(), environ) == 0
        && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool read = ran && ReadRoadRun(file, run);
    std::remove(file);
    return read;
}

} // namespace

int RunAll(int argc, char** argv)
{
    bool quick = false;
    bool minTimeGiven = false;
    bool repetitionsGiven = false;
    std::string filter;
    std::string roadAsked;
    std::string reportFile;
    std::vector<char*> args;
    // The arguments a run on the other road takes too.
    std::vector<std::string> passed;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--road", 6) != 0) {
            passed.push_back(argv[i]);
        }
        if (std::strcmp(argv[i], "--short") == 0) {
            quick = true;
        } else if (std::strncmp(argv[i], "--road=", 7) == 0) {
            roadAsked = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--road-report=", 14) == 0) {
            reportFile = argv[i] + 14;
        } else {
            if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) {
                filter = argv[i] + 19;
            }
            minTimeGiven = minTimeGiven || std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
            repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
            args.push_back(argv[i]);
        }
    }
    if (!roadAsked.empty() && roadAsked != "sse2" && roadAsked != "avx2") {
        std::fprintf(stderr, "tessel_bench: --road takes sse2 or avx2, not %s\n", roadAsked.c_str());
        return 2;
    }
    // main has put an asked road into the environment, where the module reads it.
    const Image::Simd::TRoad road = Image::Simd::RoadFor(std::getenv("TESSEL_SIMD"), Image::Simd::ProcessorHasAvx2());
    if (roadAsked == "avx2" && road != Image::Simd::TRoad::Avx2) {
        std::printf("road  the processor has no AVX2: the SSE2 road is timed\n");
    }
    // Without an asked road, the baseline is run beside the dispatched road when they differ.
    const bool bothRoads = roadAsked.empty() && road != Image::Simd::TRoad::Sse2;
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

    CRoadRun own;
    bool agreed = true;
    for (const CComparison* comparison : active) {
        ResetImageDigest();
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
        own.digests[comparison->Operation()] = ImageDigest();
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
                [body, quick](benchmark::State& state) {
                    // A single timed call would time whatever state the case before left: the first of two
                    // libraries to take a result's worth of memory pays its page faults (on the A4 gray page
                    // 2095, 8 MB of first touches), the second gets those pages back from the allocator
                    // warm. One untimed call of every run first leaves both as their repeated runs find it.
                    if (quick) {
                        try {
                            body();
                        } catch (const std::exception&) {
                            // reported by the timed call
                        }
                    }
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
    own.times = collector.times;
    // A run for another road's table reports to it alone.
    if (!reportFile.empty()) {
        WriteRoadRun(reportFile, own);
        ReleasePages();
        return collector.failed.empty() ? 0 : 1;
    }

    // The baseline's run, and its images against ours on this road.
    CRoadRun baseline;
    bool roadsAgree = true;
    if (bothRoads) {
        if (!RunOtherRoad(argv, passed, Image::Simd::TRoad::Sse2, baseline)) {
            std::fprintf(stderr, "tessel_bench: the run on the SSE2 road failed\n");
            ReleasePages();
            return 1;
        }
        std::printf("\n");
        for (const CComparison* comparison : active) {
            const std::string& operation = comparison->Operation();
            const bool same = baseline.digests.count(operation) != 0 && baseline.digests[operation] == own.digests[operation];
            std::printf("roads %-28s %s\n", operation.c_str(), same ? "agree" : "DISAGREE: sse2 and avx2 images differ");
            roadsAgree = roadsAgree && same;
        }
    }

    // One column of times and one of ratios per road: this run's road, then the baseline's beside it.
    std::vector<std::pair<std::string, const std::map<std::string, double>*>> columns;
    if (bothRoads) {
        columns.emplace_back("sse2", &baseline.times);
    }
    columns.emplace_back(Image::Simd::RoadName(road), &own.times);
    std::printf("\n%-28s %-18s", "operation", "library");
    for (const auto& column : columns) {
        std::printf(" %12s", ("ms " + column.first).c_str());
    }
    for (const auto& column : columns) {
        std::printf(" %17s", ("ours/theirs " + column.first).c_str());
    }
    std::printf("\n");
    for (const CComparison* comparison : active) {
        const auto timeOf = [&](const std::map<std::string, double>& times, const CComparison::CRun& run) {
            const auto found = times.find(comparison->Operation() + "/" + run.Library);
            return found == times.end() ? -1.0 : found->second;
        };
        bool ran = false;
        for (const CComparison::CRun& run : comparison->Runs()) {
            ran = ran || timeOf(own.times, run) >= 0;
        }
        if (!ran) {
            continue;
        }
        const char* operation = comparison->Operation().c_str();
        for (const CComparison::CRun& run : comparison->Runs()) {
            std::printf("%-28s %-18s", operation, run.Library.c_str());
            for (const auto& column : columns) {
                const double time = timeOf(*column.second, run);
                std::printf(" %12s", time < 0 ? "-" : Shown(time).c_str());
            }
            for (const auto& column : columns) {
                double ours = -1;
                for (const CComparison::CRun& mine : comparison->Runs()) {
                    if (mine.IsOurs) {
                        ours = timeOf(*column.second, mine);
                    }
                }
                const double time = timeOf(*column.second, run);
                std::printf(" %17s", run.IsOurs || ours <= 0 || time <= 0 ? "" : Shown(ours / time).c_str());
            }
            std::printf("\n");
            operation = "";
        }
    }
    for (const std::string& failure : collector.failed) {
        std::fprintf(stderr, "tessel_bench: %s\n", failure.c_str());
    }
    if (!roadsAgree) {
        std::fprintf(stderr, "tessel_bench: the two vector roads' results differ\n");
    }
    std::fflush(stdout);
    ReleasePages();
    return collector.failed.empty() && roadsAgree ? 0 : 1;
}

} // namespace Bench
