// The image preprocessor's heaviest preset on the A4 RGB page marked as a photo: SetDefaults, mode 15 and a default
// multiscale-local-contrast object (sigma filter, shadows/highlights, the sigma filter again — left alone by its
// mark —, multiscale local contrast), every row read; beside it the same steps each alone by name on the previous
// step's finished result, and the peak resident memory the chain adds beyond the page, measured in a child.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "benchcommon.h"
#include "iimagepreprocessorparams.h"

namespace {

const Image::IImage* PhotoPage()
{
    static const LObj::CPtr<Image::IImage> page = [] {
        const auto entry = Bench::Create<Image::IMetadataEntry>(L"Image.MetadataEntry");
        entry->SetInt64(1);
        return Bench::Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")
            ->SetMetadataEntry(Bench::RGBPage(), L"isPhoto", entry.Ptr());
    }();
    return page.Ptr();
}

const Image::IImagePreprocessorParams* HeaviestParams()
{
    static const LObj::CPtr<Image::IImagePreprocessorParams> params = [] {
        const auto made = Bench::Create<Image::IImagePreprocessorParams>(L"Image.ImagePreprocessorParams");
        made->SetDefaults();
        made->SetMode(15);
        made->SetMultiscaleLocalContrastParams(
            Bench::Create<Image::IMultiscaleLocalContrastParams>(L"Image.MultiscaleLocalContrastParams").Ptr());
        return made;
    }();
    return params.Ptr();
}

struct CStep {
    const wchar_t* Transformer;
    LObj::CPtr<LObj::IObject> (*Params)();
};
const CStep Steps[] = {
    { L"Image.SigmaFilter", [] { return LObj::CPtr<LObj::IObject>(HeaviestParams()->GetSigmaFilterParams().Ptr()); } },
    { L"Image.ShadowsHighlightsTransformer",
        [] { return LObj::CPtr<LObj::IObject>(HeaviestParams()->GetShadowsHighlightsParams().Ptr()); } },
    { L"Image.SigmaFilter", [] { return LObj::CPtr<LObj::IObject>(HeaviestParams()->GetSigmaFilterParams().Ptr()); } },
    { L"Image.MultiscaleLocalContrastTransformer",
        [] { return LObj::CPtr<LObj::IObject>(HeaviestParams()->GetMultiscaleLocalContrastParams().Ptr()); } },
};
const int StepCount = 4;

// Each step's input, finished (every row read) before any timing: the page, then each step's result.
const Image::IImage* StepInput(int step)
{
    static std::vector<LObj::CPtr<Image::IImage>> inputs;
    if (inputs.empty()) {
        inputs.push_back(const_cast<Image::IImage*>(PhotoPage()));
        for (int i = 0; i < StepCount; ++i) {
            const auto result = Bench::RunByName(Steps[i].Transformer, inputs.back().Ptr(), Steps[i].Params().Ptr());
            Bench::ReadEveryRow(result.Ptr());
            inputs.push_back(result);
        }
    }
    return inputs[step].Ptr();
}

void RunStep(int step)
{
    Bench::ReadEveryRow(Bench::RunByName(Steps[step].Transformer, StepInput(step), Steps[step].Params().Ptr()).Ptr());
}

void RunChain()
{
    Bench::ReadEveryRow(Bench::RunByName(L"Image.ImagePreprocessor", PhotoPage(), HeaviestParams()).Ptr());
}

// The peak resident set of a child that runs work, in kilobytes; -1 when the child fails.
long ChildPeakKB(void (*work)())
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        work();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long peak = usage.ru_maxrss;
        const ssize_t written = write(pipeEnds[1], &peak, sizeof(peak));
        _exit(written == sizeof(peak) ? 0 : 1);
    }
    close(pipeEnds[1]);
    long peak = -1;
    if (child < 0 || read(pipeEnds[0], &peak, sizeof(peak)) != sizeof(peak)) {
        peak = -1;
    }
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) {
        waitpid(child, &status, 0);
    }
    return peak;
}

// The chain alone with a sigma-filter preset (mode 14, SetDefaults) on the unmarked page, which needs nothing
// still to come: the preprocessor's own cost over its one step.
const Image::IImagePreprocessorParams* SigmaParams()
{
    static const LObj::CPtr<Image::IImagePreprocessorParams> params = [] {
        const auto made = Bench::Create<Image::IImagePreprocessorParams>(L"Image.ImagePreprocessorParams");
        made->SetDefaults();
        made->SetMode(14);
        return made;
    }();
    return params.Ptr();
}

void RunSigmaChain()
{
    Bench::ReadEveryRow(Bench::RunByName(L"Image.ImagePreprocessor", Bench::RGBPage(), SigmaParams()).Ptr());
}

std::string ReportMemory(const char* what, void (*work)())
{
    const long page = ChildPeakKB([] { Bench::ReadEveryRow(PhotoPage()); });
    const long chain = ChildPeakKB(work);
    const double source = double(Bench::PageWidth) * Bench::PageHeight * 3 / 1024;
    std::printf("preprocessor %s: peak resident memory added beyond the page %.1f MB "
                "(%.2f x the source RGB image of %.1f MB)\n",
        what, (chain - page) / 1024.0, (chain - page) / source, source / 1024);
    return page < 0 || chain < 0 ? "the memory children failed" : "";
}

const bool registered =
    Bench::Add(Bench::CComparison("rgb_preprocessor_heaviest")
            .Requires(L"Image.ShadowsHighlightsTransformer")
            .Requires(L"Image.MultiscaleLocalContrastTransformer")
            .Ours(RunChain)
            .Theirs("tessel-steps", [] {
                for (int i = 0; i < StepCount; ++i) {
                    RunStep(i);
                }
            })
            .Theirs("step-sigma", [] { RunStep(0); })
            .Theirs("step-shadows", [] { RunStep(1); })
            .Theirs("step-sigma-marked", [] { RunStep(2); })
            .Theirs("step-multiscale", [] { RunStep(3); })
            .Check([] { return ReportMemory("heaviest preset", RunChain); })
            .Check([] {
                // Every step's input finished now, after the memory children, so no timing pays for it.
                StepInput(0);
                return std::string();
            }))
    && Bench::Add(Bench::CComparison("rgb_preprocessor_sigma")
            .Ours(RunSigmaChain)
            .Theirs("tessel-step", [] {
                Bench::ReadEveryRow(Bench::RunByName(L"Image.SigmaFilter", Bench::RGBPage(),
                    SigmaParams()->GetSigmaFilterParams().Ptr()).Ptr());
            })
            .Check([] { return ReportMemory("sigma preset", RunSigmaChain); }));

} // namespace
