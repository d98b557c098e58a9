// Connected areas of the clean bitonal page beside OpenCV and Leptonica, and garbage removal on the speckled page
// beside Leptonica's selection by area.
#include <algorithm>
#include <tuple>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "igarbageremovalparams.h"
#include "toolset/bwimagehelper.h"

namespace {

using Bench::CBytes;

typedef std::tuple<int, int, int, int> CBox; // left, top, right, bottom (exclusive)

// The unpacked page for OpenCV: one byte per pixel, 1 black.
const cv::Mat& UnpackedPage()
{
    static cv::Mat mat;
    if (mat.empty()) {
        const CBytes bytes = Bench::Bytes(Bench::BWPage());
        mat = cv::Mat(Bench::PageHeight, Bench::PageWidth, CV_8UC1);
        std::copy(bytes.begin(), bytes.end(), mat.ptr<uint8_t>(0));
    }
    return mat;
}

void BuildAreas()
{
    LObj::CTreeBase tree;
    LObj::CArray<CConnectedAreaRun> buffer;
    Image::BuildConnectedAreas(Bench::BWPage(), tree, buffer);
}

std::vector<CBox> Sorted(std::vector<CBox> boxes)
{
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

std::vector<CBox> OurBoxes()
{
    LObj::CTreeBase tree;
    LObj::CArray<CConnectedAreaRun> buffer;
    Image::BuildConnectedAreas(Bench::BWPage(), tree, buffer);
    std::vector<CBox> boxes;
    for (auto* area = static_cast<CConnectedArea*>(tree.GetFirst()); area != nullptr; area = area->GetNext()) {
        boxes.emplace_back(area->Rect.left, area->Rect.top, area->Rect.right, area->Rect.bottom);
    }
    return Sorted(boxes);
}

std::vector<CBox> OpenCVBoxes()
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(UnpackedPage(), labels, stats, centroids, 8, CV_32S);
    std::vector<CBox> boxes;
    for (int i = 1; i < count; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        boxes.emplace_back(x, y, x + stats.at<int>(i, cv::CC_STAT_WIDTH), y + stats.at<int>(i, cv::CC_STAT_HEIGHT));
    }
    return Sorted(boxes);
}

std::vector<CBox> LeptonicaBoxes()
{
    BOXA* boxa = pixConnComp(Bench::BWPix(), nullptr, 8);
    std::vector<CBox> boxes;
    for (int i = 0; i < boxaGetCount(boxa); ++i) {
        l_int32 x, y, w, h;
        boxaGetBoxGeometry(boxa, i, &x, &y, &w, &h);
        boxes.emplace_back(x, y, x + w, y + h);
    }
    boxaDestroy(&boxa);
    return Sorted(boxes);
}

std::string BoxDifferences(const std::vector<CBox>& ours, const std::vector<CBox>& theirs, const char* library)
{
    if (ours == theirs) {
        return "";
    }
    return std::string(library) + ": " + std::to_string(ours.size()) + " areas against " + std::to_string(theirs.size())
        + (ours.size() == theirs.size() ? " with other boxes" : "") + "; ";
}

// On the speckled page the dust (one to nine pixels) and the dots of the normal and faint 'i's (16 pixels) are
// the areas of at most this many pixels; the larger blots and the bold dots stay.
const int GarbageSize = 20;

LObj::CPtr<Image::IImage> RemoveGarbage()
{
    const auto params = Bench::Create<Image::IGarbageRemovalParams>(L"Image.GarbageRemovalParams");
    params->SetGarbageSize(GarbageSize);
    return Bench::RunByName(L"Image.GarbageRemovalTransformer", Bench::SpeckledPage(), params.Ptr());
}

// Selection by pixel count is what garbage removal means.
PIX* SelectByArea()
{
    l_int32 changed = 0;
    return pixSelectByArea(Bench::SpeckledPix(), static_cast<l_float32>(GarbageSize), 8, L_SELECT_IF_GT, &changed);
}

const bool registered[] = {
    Bench::Add(Bench::CComparison("connected_areas")
        .Ours(BuildAreas, "tessel-routine")
        .Theirs("opencv", [] {
            cv::Mat labels, stats, centroids;
            cv::connectedComponentsWithStats(UnpackedPage(), labels, stats, centroids, 8, CV_32S);
        })
        .Theirs("leptonica", [] {
            BOXA* boxa = pixConnComp(Bench::BWPix(), nullptr, 8);
            boxaDestroy(&boxa);
        })
        .Check([] {
            const std::vector<CBox> ours = OurBoxes();
            return BoxDifferences(ours, OpenCVBoxes(), "opencv") + BoxDifferences(ours, LeptonicaBoxes(), "leptonica");
        })),
    Bench::Add(Bench::CComparison("garbage_removal")
        .Requires(L"Image.GarbageRemovalTransformer")
        .Ours([] { Bench::ReadEveryRow(RemoveGarbage().Ptr()); })
        .Theirs("leptonica", [] {
            PIX* out = SelectByArea();
            pixDestroy(&out);
        })
        .Check([] {
            const CBytes ours = Bench::Bytes(RemoveGarbage().Ptr());
            PIX* byArea = SelectByArea();
            const std::string differences = Bench::Differences(ours, Bench::Bytes(byArea));
            pixDestroy(&byArea);
            return differences + (ours == Bench::Bytes(Bench::SpeckledPage()) ? "nothing was removed" : "");
        })),
};

} // namespace
