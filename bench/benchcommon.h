// The side-by-side benchmark's common part: the pages, our road, the other libraries' copies of the
// pages, the comparisons with their agreement checks, and the ratio report (benchpages.cpp, benchcases.cpp,
// benchreport.cpp).
//
// A family adds bench/bench_<family>.cpp holding its comparisons, registered at namespace scope:
//
//     const bool registered = Bench::Add(Bench::CComparison("gray_inversion")
//         .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.InversionTransformer", Bench::GrayPage(), params)); })
//         .Theirs("opencv", [] { cv::Mat out; cv::bitwise_not(Bench::GrayMat(), out); })
//         .Theirs("leptonica", [] { PIX* out = pixInvert(nullptr, Bench::GrayPix()); pixDestroy(&out); })
//         .Check([] { return Bench::Differences(ours, theirs); })  // "" when they agree
//         .Requires(L"Image.InversionParams"));                     // optional: skipped while not registered
//
// Each run function does the whole operation once and drops its result; what it needs beyond the
// pages (parameter objects, prepared inputs) it makes outside the timing, e.g. in a function-local static
// (the module stays loaded until the process ends, so statics holding its objects are safe).
//
// Pages: A4 at 300 dpi (PageWidth x PageHeight), the tests' scan-like page (tests/support/scanpages.h: bold,
// normal and faint text on drifting paper, specks, noise), made once before any check or timing.
//   GrayPage(), RGBPage()             our writable images: gray ink density (0 white), RGB bytes B, G, R
//   BWPage(), SpeckledPage()          bitonal (runs black): the text clean, and the text with the specks
//   GrayMat(), RGBMat()               the same pages for OpenCV: CV_8UC1 brightness (255 - ink), CV_8UC3 BGR
//   GrayPix(), RGBPix(), BWPix(), SpeckledPix()
//                                     the same for Leptonica: 8 bpp brightness, 32 bpp RGB, 1 bpp (1 = black)
//   ClearPixels()                     where any sound binarization decides one way (ScanPages::Clearness)
// Our road (the module as a host uses it, loaded by main from the program's folder):
//   Create<T>(name)                   creation by registered name; failing loudly
//   IsRegistered(name)                whether the module or the image core registers the name
//   RunByName(name, image, params)    the transformer created by name, Transform without converters: a lazy image
//   ReadEveryRow(image)               every row taken and given back through the image's reader
// Agreement checks (a check returns "" when the results agree, else what differs; a failing check stops the
// program with exit code 1 before any timing):
//   Bytes(image), Bytes(mat), Bytes(pix)  all pixels in one array: gray 1 byte, RGB 3 bytes B, G, R per pixel,
//                                         bitonal 1 byte per pixel (1 = black)
//   Inverted(bytes)                       255 - every byte
//   Differences(ours, theirs, tolerance)  "" or the count and first position of bytes differing by more
//
// main (bench/main.cpp): loads the module, makes the pages, runs the checks of every comparison that
// --benchmark_filter selects, runs the timings (Google Benchmark, one benchmark "<operation>/<library>" per
// run function; the median of 3 runs of at least 0.5 s unless --benchmark_min_time or
// --benchmark_repetitions say otherwise) and prints per operation the time of each library and the ratio
// ours / theirs. --short: one timed iteration each, after one untimed call of every run alike (so that no
// run pays for the memory and caches the run before it left cold), for CI. --road=sse2|avx2: the module and the primitives on that
// vector road alone; without it, the dispatched road, and then the program once more on the SSE2 road where
// that differs, the table showing both and the checks comparing the two roads' images.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
#include <gesso/gesso.h>
#include <leptonica/allheaders.h>
#include <loamobj/loamobj.h>
#include <opencv2/core.hpp>

namespace Bench {

const int PageWidth = 2480;
const int PageHeight = 3508;

// A comparison: our road for one operation beside one or more other libraries' calls.
class CComparison {
public:
    explicit CComparison(std::string operation) : operation(std::move(operation)) {}
    // label: "tessel" for the module's real road; another label says what else is timed ("tessel-routine").
    CComparison& Ours(std::function<void()> run, std::string label = "tessel");
    // library: "opencv", "leptonica".
    CComparison& Theirs(std::string library, std::function<void()> run);
    CComparison& Check(std::function<std::string()> check);
    // Runs only when the name is registered once the module is loaded (else reported as skipped).
    CComparison& Requires(std::wstring registeredName);

    struct CRun {
        std::string Library;
        std::function<void()> Run;
        bool IsOurs = false;
    };
    const std::string& Operation() const { return operation; }
    const std::vector<CRun>& Runs() const { return runs; }
    const std::vector<std::function<std::string()>>& Checks() const { return checks; }
    const std::vector<std::wstring>& Required() const { return required; }

private:
    std::string operation;
    std::vector<std::wstring> required;
    std::vector<CRun> runs;
    std::vector<std::function<std::string()>> checks;
};

// Keeps the comparison for main; returns true so that it can initialise a namespace-scope constant.
bool Add(const CComparison& comparison);
const std::vector<CComparison>& Comparisons();

// The pages, made on first use (main makes them before any timing).
const Image::IImage* GrayPage();
const Image::IImage* RGBPage();
const Image::IImage* BWPage();
const cv::Mat& GrayMat();
const cv::Mat& RGBMat();
PIX* GrayPix();
PIX* RGBPix();
PIX* BWPix();
const Image::IImage* SpeckledPage();
PIX* SpeckledPix();
const std::vector<uint8_t>& ClearPixels();
void MakePages();
// Frees the pages (main, once the timings are done).
void ReleasePages();

template <class T> LObj::CPtr<T> Create(const wchar_t* name)
{
    LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
    T* typed = dynamic_cast<T*>(object.Ptr());
    if (typed == nullptr) {
        throw std::runtime_error("nothing of the expected interface is registered as " + LObj::CUnicodeString(name).ToUtf8());
    }
    return LObj::CPtr<T>(typed);
}
bool IsRegistered(const wchar_t* name);

LObj::CPtr<Image::IImage> RunByName(const wchar_t* transformer, const Image::IImage* image, const LObj::IObject* params);
void ReadEveryRow(const Image::IImage* image);

typedef std::vector<uint8_t> CBytes;
CBytes Bytes(const Image::IImage* image);
CBytes Bytes(const cv::Mat& mat);
CBytes Bytes(PIX* pix);
CBytes Inverted(CBytes bytes);
std::string Differences(const CBytes& ours, const CBytes& theirs, int tolerance = 0);
// A digest of every image Bytes read since the reset (main: per comparison, over its checks), so that the
// runs of two vector roads can compare our results without holding them.
void ResetImageDigest();
uint64_t ImageDigest();

// The whole program: checks, timings, report. Returns the exit code.
int RunAll(int argc, char** argv);

} // namespace Bench
