// "Image.SheetCropHypotesesGeneratorNew" and its parameters "Image.SheetCropHypotesesGeneratorParamsNew":
// page lines found on the image (text lines of kind true, block edges of kind false), or a script that tests
// set, which wins while it is set.
#include <mutex>
#include <vector>
#include <loamobj/archive.h>
#include <gesso/services.h>
#include <gesso/test_hooks.h>
#include "calllog.h"
#include "gessoerror.h"
#include "registry.h"
#include "sheetlines.h"

namespace Gesso {

namespace {
// Guards the script lists and the flag below, which all generators share; each function here that
// reads or writes them takes it first.
std::mutex scriptMutex;
std::vector<LObj::CArray<LObj::CPoint>> script[2]; // by kind: false, true
// Kept apart from the lists because an empty script still counts: after
// SetSheetCropHypotheses(true, {}) a generator reports no text lines instead of those found on the
// page.
bool scripted = false;

// Holds the lock for this one read, so the page search in Run goes on without it. The answer may
// be stale by then; GetHypotheses therefore reads the flag again under its own lock.
bool IsScripted()
{
    std::lock_guard<std::mutex> lock(scriptMutex);
    return scripted;
}
}

class CSheetCropHypothesis final : public Image::ISheetCropHypothesis {
public:
    explicit CSheetCropHypothesis(const LObj::CArray<LObj::CPoint>& points) : points(points) {}
    // The reference is valid only as long as this hypothesis lives.
    const LObj::CArray<LObj::CPoint>& GetPoints() const override { return points; }

private:
    LObj::CArray<LObj::CPoint> points;
};

// Defaults for pages of 150 to 600 dpi: letters 8 pixels high or more, ink 24 darker than its paper or more.
class CSheetCropHypotesesGeneratorParamsNew final : public Image::ISheetCropHypotesesGeneratorParamsNew {
public:
    int GetMinLetterHeight() const override { return minLetterHeight; }
    void SetMinLetterHeight(int pixels) override
    {
        Require(pixels >= 1 && pixels <= maxLetterHeight, 931);
        minLetterHeight = pixels;
    }
    int GetThreshold() const override { return threshold; }
    void SetThreshold(int inkDensity) override
    {
        Require(inkDensity >= 1 && inkDensity <= 255, 932);
        threshold = inkDensity;
    }
    // Version 0 had no fields and loads with the defaults.
    void Serialize(LObj::CArchive& archive) override
    {
        const int version = archive.SerializeVersion(1);
        if (archive.IsStoring()) {
            archive << int32_t(minLetterHeight) << int32_t(threshold);
            return;
        }
        // The fields stay as they are, which in a newly created object means 8 and 24.
        if (version == 0) {
            return;
        }
        // Read into locals so that both values pass the setters' ranges before either field
        // changes.
        int32_t storedHeight = 0, storedThreshold = 0;
        archive >> storedHeight >> storedThreshold;
        if (storedHeight < 1 || storedHeight > maxLetterHeight || storedThreshold < 1 || storedThreshold > 255) {
            BadArchive(archive);
        }
        minLetterHeight = storedHeight;
        threshold = storedThreshold;
    }

    // Public because the generator falls back on these two when Run gets null parameters.
    static constexpr int defaultMinLetterHeight = 8;
    static constexpr int defaultThreshold = 24;

private:
    static constexpr int maxLetterHeight = 4096;
    int minLetterHeight = defaultMinLetterHeight;
    int threshold = defaultThreshold;
};

class CSheetCropHypotesesGeneratorNew final : public Image::ISheetCropHypotesesGeneratorNew {
public:
    void Run(const Image::IImage* image, const Image::ISheetCropHypotesesGeneratorParamsNew* params) override
    {
        Require(image != nullptr, 930);
        // Emptied first, so that a scripted run, or a search that throws, leaves no lines of an
        // earlier image behind.
        found = CSheetLines();
        if (!IsScripted()) {
            found = FindSheetLines(image,
                params != nullptr ? params->GetMinLetterHeight() : CSheetCropHypotesesGeneratorParamsNew::defaultMinLetterHeight,
                params != nullptr ? params->GetThreshold() : CSheetCropHypotesesGeneratorParamsNew::defaultThreshold);
        }
        // Scripted runs are logged too. Both sizes are the image's own, as this step only looks
        // for lines.
        LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
        Gesso::Test::CCallLogEntry entry;
        entry.Name = "Image.SheetCropHypotesesGeneratorNew";
        entry.SourceColority = image->GetColority();
        entry.SourceSize = entry.ResultSize = CSize(info->GetWidth(), info->GetHeight());
        AppendCallLog(entry);
    }

    // The three unnamed pointers are neither read nor written.
    void GetHypotheses(bool kind, double*, double*, double*,
        LObj::CArray<LObj::CPtr<Image::ISheetCropHypothesis>>& out) override
    {
        out.DeleteAll();
        // Held until the loop ends, since polylines may refer to a script list that another thread
        // could replace meanwhile.
        std::lock_guard<std::mutex> lock(scriptMutex);
        const std::vector<LObj::CArray<LObj::CPoint>>& polylines
            = scripted ? script[kind ? 1 : 0] : kind ? found.TextLines : found.BlockEdges;
        for (const LObj::CArray<LObj::CPoint>& polyline : polylines) {
            out.Add(LObj::CPtr<Image::ISheetCropHypothesis>(new CSheetCropHypothesis(polyline)));
        }
    }

private:
    CSheetLines found; // of the last Run
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(SheetCropHypotesesGeneratorNew, Gesso::CSheetCropHypotesesGeneratorNew)
GESSO_CREATE_FUNCTION(SheetCropHypotesesGeneratorParamsNew, Gesso::CSheetCropHypotesesGeneratorParamsNew)

namespace Gesso {
namespace Test {

// Replaces one kind and keeps the other, yet the flag covers both: with only text lines set, block
// edges come back empty.
void SetSheetCropHypotheses(bool kind, const std::vector<LObj::CArray<LObj::CPoint>>& polylines)
{
    std::lock_guard<std::mutex> lock(scriptMutex);
    script[kind ? 1 : 0] = polylines;
    scripted = true;
}

// Generators return to what their last Run found, which is nothing if that Run was scripted.
void ClearSheetCropHypotheses()
{
    std::lock_guard<std::mutex> lock(scriptMutex);
    script[0].clear();
    script[1].clear();
    scripted = false;
}

} // namespace Test
} // namespace Gesso
