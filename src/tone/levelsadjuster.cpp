// The levels table and the levels row fetcher, gray and RGB.
#include "levelsadjuster.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "toolset/bytetable.h"
#include "toolset/objectmodel.h"

namespace Image {

void CheckLevelsAdjustmentParams(const ILevelsAdjustmentParams* params)
{
    const double midtone = params->GetMidtone();
    const int inputBlack = params->GetInputBlackLevel();
    const int inputWhite = params->GetInputWhiteLevel();
    const int outputBlack = params->GetOutputBlackLevel();
    const int outputWhite = params->GetOutputWhiteLevel();
    if (!(midtone >= 0.0 && midtone <= 1.0)) {
        LObj::GenerateInternalError("levelsadjuster", 41);
    }
    if (inputBlack < 0 || inputBlack > inputWhite) {
        LObj::GenerateInternalError("levelsadjuster", 43);
    }
    if (inputWhite > 255) {
        LObj::GenerateInternalError("levelsadjuster", 45);
    }
    if (outputBlack < 0 || outputBlack > outputWhite) {
        LObj::GenerateInternalError("levelsadjuster", 47);
    }
    if (outputWhite > 255) {
        LObj::GenerateInternalError("levelsadjuster", 49);
    }
}

void BuildLevelsTable(const ILevelsAdjustmentParams* params, uint8_t table[256])
{
    // Levels are multiplied by the double nearest 1/255, not divided by 255.
    const double K = 1.0 / 255.0;
    const double m = params->GetMidtone();
    const double e = m >= 0.5 ? 1.0 - ((m - 0.5) * 0.9 + (m - 0.5) * 0.9) : std::pow(10.0, (0.5 - m) + (0.5 - m));
    const double p = 1.0 / e;
    const double a = params->GetInputBlackLevel() * K;
    const double b = params->GetInputWhiteLevel() * K;
    const double c = params->GetOutputBlackLevel() * K;
    const double r = params->GetOutputWhiteLevel() * K - c;
    const double q = 1.0 / (b - a);
    for (int i = 0; i < 256; ++i) {
        double x = i * K;
        if (!(x > a)) {
            x = a;
        }
        if (!(x < b)) {
            x = b;
        }
        const double v = std::floor((std::pow((x - a) * q, p) * r + c) * 255.0);
        // Equal input levels make every value not a number: those entries are 0.
        table[i] = static_cast<uint8_t>(v >= 0.0 ? (v < 255.0 ? static_cast<int>(v) : 255) : 0);
    }
}

namespace {

const IImage* CheckedLevelsSource(const IImage* image)
{
    if (image == nullptr || image->GetColority() == C_BW) {
        LObj::GenerateInternalError("levelsadjuster", 73);
    }
    return image;
}

// One byte of every pixel through the table, the other two copied.
void MapChannel(const uint8_t* source, uint8_t* target, int width, int byteIndex, const uint8_t* table)
{
    std::memcpy(target, source, static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        target[3 * x + byteIndex] = table[source[3 * x + byteIndex]];
    }
}

} // namespace

template <class TColor>
CLevelsAdjuster<TColor>::CLevelsAdjuster(const IImage* image, const ILevelsAdjustmentParams* params) :
    CSimpleTransformationBase(CheckedLevelsSource(image)), params(params)
{
    // The reader is taken here too, so that an image of the other colority fails at once.
    LObj::CPtr<typename CPixelTraits<TColor>::Reader> reader;
    GetImageReader(image, reader);
    if (params != nullptr) {
        CheckLevelsAdjustmentParams(params);
    } else {
        this->params = CreateObject<ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    }
    BuildLevelsTable(this->params.Ptr(), table);
    if (CPixelTraits<TColor>::Colority == C_Gray) {
        // Gray bytes are ink densities: looked up at brightness 255 - d and stored as 255 minus the result.
        uint8_t brightness[256];
        std::memcpy(brightness, table, sizeof(table));
        for (int d = 0; d < 256; ++d) {
            table[d] = static_cast<uint8_t>(255 - brightness[255 - d]);
        }
    }
    rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
}

template <class TColor> void CLevelsAdjuster<TColor>::Fetch(int row, typename CPixelTraits<TColor>::Writer* writer)
{
    constexpr bool gray = CPixelTraits<TColor>::Colority == C_Gray;
    const int channel = gray ? static_cast<int>(LC_All) : static_cast<int>(params->GetChannel());
    FetchStrip(row, writer, "levelsadjuster", 112, [&](const TColor* sourceRow, TColor* outRow, int) {
        if (static_cast<unsigned>(channel) > LC_All) {
            LObj::GenerateInternalError("levelsadjuster", 129);
        }
        const uint8_t* source = reinterpret_cast<const uint8_t*>(sourceRow);
        uint8_t* target = reinterpret_cast<uint8_t*>(outRow);
        if (channel == LC_All) {
            MapBytesThroughTable(source, target, static_cast<int>(sizeof(TColor)) * width, table);
        } else {
            // Red is the third byte of a pixel, blue the first.
            MapChannel(source, target, width, 2 - channel, table);
        }
    });
}

template class CLevelsAdjuster<CGrayColor>;
template class CLevelsAdjuster<CRGBColor>;

} // namespace Image
