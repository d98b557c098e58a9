// The patch features of the preprocessing classifier on the A4 gray page (16 bins, 64-pixel patches, 5 % margins,
// 2 % black and white at least, black above ink 128) beside Leptonica counting the same runs: the page thresholded
// to 1 bpp once, then per patch a clip, its rows' black runs (the white runs between them) and those of its
// quarter turn for the columns. Both give the same kept patches and the same feature vectors. OpenCV has no run
// finder.
#include <cmath>
#include <cstring>
#include "benchcommon.h"
#include "irqspatchfeaturescalculator.h"

namespace {

// Cuts the gray page into square patches and turns each into histograms of black and white run
// lengths along rows and columns, once through the module's calculator and once through
// Leptonica's run finder. Both roads end in a list of CPatch that Agree compares index by index,
// so patch order, histogram order and float arithmetic must be the same in both. The constants
// feed both roads, except that the Leptonica side holds the ink threshold as the literal 127,
// which has to move together with kThreshold.
const int kBins = 16;
const int kPatch = 64;
const double kOffset = 0.05;
const double kMinBlackPart = 0.02;
const int kThreshold = 128;

struct CPatch {
    LObj::CRect Rect;
    std::vector<float> Features;
};

const Image::IRQSPatchFeaturesCalculator* Calculator()
{
    static const LObj::CPtr<Image::IRQSPatchFeaturesCalculator> calculator = [] {
        auto made = Bench::Create<Image::IRQSPatchFeaturesCalculator>(L"Image.Private.RQSPatchFeaturesCalculator");
        // The settings go in as a byte stream: one zero byte, then five raw values in the order
        // Serialize takes them, 1 + 4 + 4 + 8 + 8 + 4 = 29 bytes. The stream must be complete
        // before the memory file is given its pointer, since a later append could move the buffer.
        std::vector<uint8_t> bytes(1, 0);
        const auto append = [&bytes](const void* p, size_t n) {
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        };
        append(&kBins, 4);
        append(&kPatch, 4);
        append(&kOffset, 8);
        append(&kMinBlackPart, 8);
        append(&kThreshold, 4);
        LObj::CMemoryFile file(bytes.data(), bytes.size());
        LObj::CArchive archive(file, LObj::CArchive::D_Load);
        made->Serialize(archive);
        return made;
    }();
    return calculator.Ptr();
}

std::vector<CPatch> Ours()
{
    LObj::CArray<Image::CPatchFeatures> patches;
    Calculator()->CalculateFeatures(Bench::GrayPage(), patches);
    std::vector<CPatch> result;
    for (const Image::CPatchFeatures& patch : patches) {
        CPatch p { patch.Rect, std::vector<float>(static_cast<size_t>(patch.Features.Size())) };
        for (int i = 0; i < patch.Features.Size(); ++i) {
            p.Features[static_cast<size_t>(i)] = patch.Features[i];
        }
        result.push_back(std::move(p));
    }
    return result;
}

// Black runs of every row of a 1 bpp patch, and the white runs between them, into the two histograms.
void CountRows(PIX* pix, int* white, int* black, std::vector<l_int32>& starts, std::vector<l_int32>& ends)
{
    // Length 1 goes to bin 0 and everything from kBins up shares the last bin. A length of 0 would
    // index bin -1, so callers record non-empty runs only.
    const auto record = [](int* h, int length) { ++h[std::min(length, kBins) - 1]; };
    for (int y = 0; y < kPatch; ++y) {
        l_int32 n = 0;
        pixFindHorizontalRuns(pix, y, starts.data(), ends.data(), &n);
        int x = 0;
        for (l_int32 r = 0; r < n; ++r) {
            if (starts[static_cast<size_t>(r)] > x) {
                record(white, starts[static_cast<size_t>(r)] - x);
            }
            // Run ends are inclusive, hence the + 1. Black at 3 to 5 gives white 3, black 3, then
            // x = 6 and a closing white run of 58, which lands in bin 15.
            record(black, ends[static_cast<size_t>(r)] - starts[static_cast<size_t>(r)] + 1);
            x = ends[static_cast<size_t>(r)] + 1;
        }
        if (x < kPatch) {
            record(white, kPatch - x);
        }
    }
}

std::vector<CPatch> Leptonica()
{
    PIX* binary = pixThresholdToBinary(Bench::GrayPix(), 127); // brightness below 127: ink above 128
    const int dx = static_cast<int>(std::lround(Bench::PageWidth * kOffset));
    const int dy = static_cast<int>(std::lround(Bench::PageHeight * kOffset));
    // The - 1 drops a patch that would end exactly on the margin: an inner width of 640 gives 639
    // / 64 = 9 columns, not 10.
    const int columns = (Bench::PageWidth - 2 * dx - 1) / kPatch;
    const int rows = (Bench::PageHeight - 2 * dy - 1) / kPatch;
    std::vector<l_int32> starts(kPatch), ends(kPatch);
    std::vector<CPatch> result;
    for (int i = 0; i < columns; ++i) {
        // Patches go down each column before moving right; Agree relies on this order.
        for (int j = 0; j < rows; ++j) {
            const int x = dx + i * kPatch, y = dy + j * kPatch;
            BOX* box = boxCreate(x, y, kPatch, kPatch);
            PIX* clip = pixClipRectangle(binary, box, nullptr);
            // The turn makes columns into rows. It may reverse the runs, which a histogram does
            // not notice.
            PIX* turned = pixRotate90(clip, 1);
            int h[4][kBins] = {};
            CountRows(clip, h[0], h[2], starts, ends);
            CountRows(turned, h[1], h[3], starts, ends);
            pixDestroy(&turned);
            pixDestroy(&clip);
            boxDestroy(&box);
            long blackPixels = 0;
            for (int b = 0; b < kBins; ++b) {
                // Taken from the column runs with each length capped at kBins: a solid black patch
                // counts 64 * 16 = 1024 of 4096 pixels. To be kept, a patch needs more than 81.92
                // on both sides.
                blackPixels += (b + 1L) * h[3][b];
            }
            const double area = static_cast<double>(kPatch) * kPatch;
            if (!(blackPixels / area > kMinBlackPart && (area - blackPixels) / area > kMinBlackPart)) {
                continue;
            }
            CPatch patch { LObj::CRect(x, y, x + kPatch, y + kPatch), {} };
            for (const int* bins : h) {
                long runs = 0;
                for (int b = 0; b < kBins; ++b) {
                    runs += bins[b];
                }
                for (int b = 0; b < kBins; ++b) {
                    // The + 1 keeps a histogram without runs from dividing by zero; 3 of 7 runs
                    // give 3 * 1/8 = 0.375. Multiplying by the reciprocal can round differently
                    // from a plain division, and Agree compares floats exactly.
                    patch.Features.push_back(static_cast<float>(bins[b]) * (1.0f / static_cast<float>(runs + 1)));
                }
            }
            result.push_back(std::move(patch));
        }
    }
    pixDestroy(&binary);
    return result;
}

std::string Agree()
{
    const std::vector<CPatch> ours = Ours();
    const std::vector<CPatch> theirs = Leptonica();
    if (ours.size() != theirs.size()) {
        return std::to_string(ours.size()) + " patches kept, Leptonica " + std::to_string(theirs.size());
    }
    // Two empty lists would otherwise pass without comparing anything.
    if (ours.empty()) {
        return "no patch kept";
    }
    for (size_t p = 0; p < ours.size(); ++p) {
        const LObj::CRect& a = ours[p].Rect;
        const LObj::CRect& b = theirs[p].Rect;
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom || ours[p].Features != theirs[p].Features) {
            return "patch " + std::to_string(p) + " at " + std::to_string(a.left) + "," + std::to_string(a.top) + " differs";
        }
    }
    return "";
}

const bool registered = Bench::Add(Bench::CComparison("patch_features")
        .Ours([] { Ours(); })
        .Theirs("leptonica", [] { Leptonica(); })
        .Check(Agree)
        .Requires(L"Image.Private.RQSPatchFeaturesCalculator"));

} // namespace
