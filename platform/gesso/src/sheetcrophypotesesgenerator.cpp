// "Image.SheetCropHypotesesGeneratorNew" and its parameters "Image.SheetCropHypotesesGeneratorParamsNew":
// hypotheses come from a script that tests set; without one there are none.
#include <mutex>
#include <vector>
#include <loamobj/archive.h>
#include <gesso/services.h>
#include <gesso/test_hooks.h>
#include "calllog.h"
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

namespace {
std::mutex scriptMutex;
std::vector<LObj::CArray<LObj::CPoint>> script[2]; // by kind: false, true
}

class CSheetCropHypothesis final : public Image::ISheetCropHypothesis {
public:
    explicit CSheetCropHypothesis(const LObj::CArray<LObj::CPoint>& points) : points(points) {}
    const LObj::CArray<LObj::CPoint>& GetPoints() const override { return points; }

private:
    LObj::CArray<LObj::CPoint> points;
};

class CSheetCropHypotesesGeneratorParamsNew final : public Image::ISheetCropHypotesesGeneratorParamsNew {
public:
    void Serialize(LObj::CArchive& archive) override { archive.SerializeVersion(0); }
};

class CSheetCropHypotesesGeneratorNew final : public Image::ISheetCropHypotesesGeneratorNew {
public:
    void Run(const Image::IImage* image, const Image::ISheetCropHypotesesGeneratorParamsNew*) override
    {
        Require(image != nullptr, 930);
        LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
        Gesso::Test::CCallLogEntry entry;
        entry.Name = "Image.SheetCropHypotesesGeneratorNew";
        entry.SourceColority = image->GetColority();
        entry.SourceSize = entry.ResultSize = CSize(info->GetWidth(), info->GetHeight());
        AppendCallLog(entry);
    }

    void GetHypotheses(bool kind, double*, double*, double*,
        LObj::CArray<LObj::CPtr<Image::ISheetCropHypothesis>>& out) override
    {
        out.DeleteAll();
        std::lock_guard<std::mutex> lock(scriptMutex);
        for (const LObj::CArray<LObj::CPoint>& polyline : script[kind ? 1 : 0]) {
            out.Add(LObj::CPtr<Image::ISheetCropHypothesis>(new CSheetCropHypothesis(polyline)));
        }
    }
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(SheetCropHypotesesGeneratorNew, Gesso::CSheetCropHypotesesGeneratorNew)
GESSO_CREATE_FUNCTION(SheetCropHypotesesGeneratorParamsNew, Gesso::CSheetCropHypotesesGeneratorParamsNew)

namespace Gesso {
namespace Test {

void SetSheetCropHypotheses(bool kind, const std::vector<LObj::CArray<LObj::CPoint>>& polylines)
{
    std::lock_guard<std::mutex> lock(scriptMutex);
    script[kind ? 1 : 0] = polylines;
}

void ClearSheetCropHypotheses()
{
    std::lock_guard<std::mutex> lock(scriptMutex);
    script[0].clear();
    script[1].clear();
}

} // namespace Test
} // namespace Gesso
