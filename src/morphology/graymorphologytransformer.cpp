// The gray morphology transformer, registered as "Image.GrayMorphologyTransformer". Each operation runs as at
// most two streams of the min-max filter, the result written row by row as they come out, its differences
// taken in the same row: no whole image beside the result.
#include "graymorphologytransformer.h"
#include <cstring>
#include "frame/registration.h"
#include "igraymorphologyparams.h"
#include "minmaxfilter.h"
#include "toolset/colorcomponentsmerger.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// What a result row is made of: the last stream's row, or 255 minus a difference.
enum class TResult { Extremum, FirstLessSecond, ExtremumLessSource, SourceLessExtremum };
// Whether the second stream reads the first's rows or the source's.
enum class TSecond { None, OverFirst, OverSource };

struct COperationSteps {
    bool firstMax; // the second takes the other extremum
    TSecond second;
    TResult result;
};

const COperationSteps steps[9] = {
    { true, TSecond::None, TResult::Extremum },                // dilation
    { false, TSecond::None, TResult::Extremum },               // erosion
    { true, TSecond::OverFirst, TResult::Extremum },           // closing
    { false, TSecond::OverFirst, TResult::Extremum },          // opening
    { true, TSecond::OverSource, TResult::FirstLessSecond },   // gradient
    { true, TSecond::None, TResult::ExtremumLessSource },      // external gradient
    { false, TSecond::None, TResult::SourceLessExtremum },     // internal gradient
    { true, TSecond::OverFirst, TResult::ExtremumLessSource }, // black top-hat
    { false, TSecond::OverFirst, TResult::SourceLessExtremum } // white top-hat
};

void Start(CMinMaxFilter& filter, bool maximum, const IImage* image, int direction, CMinMaxFilter::CRowSource source)
{
    if (maximum) {
        filter.StartMax(image, direction, std::move(source));
    } else {
        filter.StartMin(image, direction, std::move(source));
    }
}

// The operation from source into target (a writable gray image of the source's size; the same image works in
// place). The source rows a difference needs wait in the target's rows until their result row replaces them.
void ApplyOperationInto(IImage* target, const IImage* source, int operation, int radius, int direction)
{
    CMinMaxFilter first(radius);
    CMinMaxFilter second(radius);
    if (operation < GMO_Dilation || operation > GMO_WhiteTopHat) {
        LObj::GenerateInternalError("graymorphologytransformer", 158);
    }
    const COperationSteps& s = steps[operation - 1];
    const bool inPlace = source == target;
    const bool keepSource = !inPlace && (s.result != TResult::Extremum || s.second == TSecond::OverSource);
    std::vector<uint8_t*> rows;
    LObj::CPtr<IGrayImageReader> reader;
    int width = 0;
    Start(first, s.firstMax, target, direction, [&](int i, uint8_t* into) {
        if (inPlace) {
            std::memcpy(into, rows[i], width);
            return;
        }
        const auto* line = reinterpret_cast<const uint8_t*>(reader->GetLine(i));
        std::memcpy(into, line, width);
        if (keepSource) {
            std::memcpy(rows[i], line, width);
        }
        reader->ReleaseLine(i);
    });
    if (s.second == TSecond::OverFirst) {
        Start(second, !s.firstMax, target, direction, [&first](int, uint8_t* into) { first.Next(into); });
    } else if (s.second == TSecond::OverSource) {
        Start(second, !s.firstMax, target, direction, [&](int i, uint8_t* into) { std::memcpy(into, rows[i], width); });
    }
    width = first.Width();
    const int height = first.Height();
    if (width <= 0 || height <= 0) {
        return;
    }
    if (!inPlace) {
        reader = GetGrayReader(source);
    }
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(target);
    rows.resize(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
    }
    CMinMaxFilter& last = s.second == TSecond::OverFirst ? second : first;
    std::vector<uint8_t> line(width);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rows[y];
        switch (s.result) {
        case TResult::Extremum:
            last.Next(row);
            break;
        case TResult::FirstLessSecond:
            first.Next(line.data());
            second.Next(row);
            StoreInvertedDifferenceRow(row, line.data(), row, width);
            break;
        case TResult::ExtremumLessSource:
            last.Next(line.data());
            StoreInvertedDifferenceRow(row, line.data(), row, width);
            break;
        case TResult::SourceLessExtremum:
            last.Next(line.data());
            StoreInvertedDifferenceRow(row, row, line.data(), width);
            break;
        }
    }
    for (int y = 0; y < height; ++y) {
        writer->ReleaseLine(y);
    }
}

} // namespace

void CGrayMorphologyTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("graymorphologytransformer", 34);
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("graymorphologytransformer", 35);
    }
    const int colority = image->GetColority();
    if (colority != C_Gray && colority != C_RGB) {
        result = const_cast<IImage*>(image);
        return;
    }
    AppendConverter(converters, this, image, params);
    const IGrayMorphologyParams* morphology = CheckCast<IGrayMorphologyParams>(params);
    const int radius = morphology->GetRadius();
    const int operation = morphology->GetOperation();
    const int direction = morphology->GetDirection();
    if (colority == C_Gray) {
        // Straight from the source's rows: the result is the only copy.
        const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
        const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
        LObj::CPtr<IImage> target = services->CreateWritableGrayImage(info.Ptr(), 4);
        ApplyOperationInto(target.Ptr(), image, operation, radius, direction);
        result = target;
        return;
    }
    result = ProcessInvertedPlanes(image, [&](IImage* plane) { ApplyOperation(plane, operation, radius, direction); });
}

void CGrayMorphologyTransformer::ApplyOperation(IImage* image, int operation, int radius, int direction)
{
    ApplyOperationInto(image, image, operation, radius, direction);
}

void CGrayMorphologyTransformer::StoreInvertedDifference(IImage* target, const IImage* subtrahend)
{
    const LObj::CPtr<IImageInfo> targetInfo = CheckedPointer(target)->GetImageInfo();
    const LObj::CPtr<IImageInfo> subtrahendInfo = CheckedPointer(subtrahend)->GetImageInfo();
    const int width = targetInfo->GetWidth();
    const int height = targetInfo->GetHeight();
    if (subtrahendInfo->GetWidth() != width) {
        LObj::GenerateInternalError("graymorphologytransformer", 171);
    }
    if (subtrahendInfo->GetHeight() != height) {
        LObj::GenerateInternalError("graymorphologytransformer", 172);
    }
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(subtrahend);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(target);
    for (int y = 0; y < height; ++y) {
        const uint8_t* t = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        uint8_t* i = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        StoreInvertedDifferenceRow(i, t, i, width);
        writer->ReleaseLine(y);
        reader->ReleaseLine(y);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGrayMorphologyTransformer)
