// The Chineese matrix transformer.
#include "chineesematrixtransformer.h"
#include <algorithm>
#include <emmintrin.h>
#include "frame/registration.h"
#include "ichineesematrixtransformerparams.h"
#include "ilevelsadjustmentparams.h"
#include "pageanalysishelpers.h"

namespace Image {

namespace {

// Renders a colour page as 8-bit ink, 0 for white and 255 for black, and mixes it with the source.
// Transform picks one of two conversions, both driven by luma and red through tables built once;
// the second also subtracts the background and stretches the levels. Blue suppression and
// binarization may follow, in that order, and the blend comes last. Each step takes a whole image
// and returns a new one of the same size, which the row-by-row pairing of images relies on.
const char* const kFile = "chineesematrixtransformer";
// The darkest ink the direct conversion can give, since brightness and redness only subtract from
// it.
const int kBaseInk = 205;
const int kBrightnessThreshold = 127;
const int kRedWeight = 10;
const int kRedOffset = 50;
const int kTopHatWindow = 20;
const double kLowFraction = 0.9;
const double kHighFraction = 0.01;
const double kMidtone = 0.7;

// The weights add up to 32768, so a neutral gray keeps its value and the result stays in 0..255,
// fit to index the tables without a clamp. The 16384 rounds to nearest.
inline int Luma(const CRGBColor& c)
{
    return (3735 * c.Blue + 19235 * c.Green + 9798 * c.Red + 16384) >> 15;
}

inline int Clamp255(int v)
{
    return std::min(255, std::max(0, v));
}

// Neutral dark pixels get full ink and red ones lose it: l = r = 50 gives 255 and l = r = 100
// gives 205, but l = 100 with r = 150 gives e = 150 and ink 5.
inline uint8_t TopHatSourceInk(int l, int r)
{
    const int e = Clamp255(2 * r - kRedOffset - l);
    return static_cast<uint8_t>(Clamp255(2 * (l - r) - e + 255));
}

// The brightness part of the direct conversion by luma: the division in double, once per luma.
struct CBrightnessTable {
    uint8_t Value[256];
    CBrightnessTable()
    {
        // Luma 0 is set apart because the formula divides by it.
        Value[0] = 0;
        for (int l = 1; l < 256; ++l) {
            // Below luma 128 the value is negative and the threshold turns it into 0, which leaves
            // the ink at its base. Luma 160 gives 104, also under the threshold, so ink 205; luma
            // 200 gives 185, so ink 20 for a neutral pixel.
            const int v = RoundToInt(255.0 * (1.0 - (255.0 - l) / l));
            Value[l] = static_cast<uint8_t>(v >= kBrightnessThreshold ? std::min(v, 255) : 0);
        }
    }
};

const CBrightnessTable& BrightnessTable()
{
    static const CBrightnessTable table;
    return table;
}

// Both conversions' ink by luma and red, made once from the pixel rules: a look-up in place of the clamps.
struct CInkTables {
    uint8_t Direct[256][256];
    uint8_t TopHat[256][256];
    CInkTables()
    {
        const uint8_t* brightness = BrightnessTable().Value;
        for (int l = 0; l < 256; ++l) {
            for (int r = 0; r < 256; ++r) {
                // Ten units of red above luma take 100 off the ink: luma 120 with red 130 gives
                // 105, and with red 141 it gives 0. ChineeseDirectInk states the same rule, so
                // change both together.
                Direct[l][r] = static_cast<uint8_t>(std::max(0, kBaseInk - brightness[l] - Clamp255(kRedWeight * (r - l))));
                TopHat[l][r] = TopHatSourceInk(l, r);
            }
        }
    }
};

const CInkTables& InkTables()
{
    // A local static is built on the first call and only once, even when threads arrive together;
    // later calls only read it.
    static const CInkTables tables;
    return tables;
}

LObj::CPtr<IImageServices> Services()
{
    return CreateObject<IImageServices>(L"Image.ImageServices");
}

// A new gray image of the source's info, each row made from the source's RGB row by kernel(source, out, width, y).
template <class TKernel> LObj::CPtr<IImage> MapRGBToGray(const IImage* source, const TKernel& kernel)
{
    const LObj::CPtr<IImageInfo> info = source->GetImageInfo();
    LObj::CPtr<IImage> result = Services()->CreateWritableGrayImage(info.Ptr(), 4);
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(source);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(result.Ptr());
    const int width = info->GetWidth();
    for (int y = 0; y < info->GetHeight(); ++y) {
        const CRGBColor* in = reader->GetLine(y);
        // The row number goes along so that a kernel can read the same row of a second image, as
        // SuppressBlue does.
        kernel(in, reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)), width, y);
        reader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
    return result;
}

LObj::CPtr<IImage> ConvertDirectly(const IImage* source)
{
    const auto& table = InkTables().Direct;
    return MapRGBToGray(source, [&table](const CRGBColor* in, uint8_t* out, int width, int) {
        for (int x = 0; x < width; ++x) {
            out[x] = table[Luma(in[x])][in[x].Red];
        }
    });
}

// The top hat removes broad dark areas such as a tinted background and leaves thin strokes, which
// are faint by then; the levels stretch them back to full contrast.
LObj::CPtr<IImage> ConvertWithTopHat(const IImage* source)
{
    const auto& table = InkTables().TopHat;
    const LObj::CPtr<IImage> lightened = MapRGBToGray(source, [&table](const CRGBColor* in, uint8_t* out, int width, int) {
        for (int x = 0; x < width; ++x) {
            out[x] = table[Luma(in[x])][in[x].Red];
        }
    });
    const LObj::CPtr<IImage> details = TopHat(lightened.Ptr(), kTopHatWindow);
    return LevelsByFractions(details.Ptr(), kLowFraction, kHighFraction);
}

// Bluish pixels of the source (B - R - 10 > 0) lose amount percent of full ink.
LObj::CPtr<IImage> SuppressBlue(const IImage* gray, const IImage* source, int amount)
{
    // 64 bits: the same truncation wherever 255 * amount fits in 32, and no overflow beyond; any d from 255
    // takes every ink to 0.
    const int d = static_cast<int>(std::min<int64_t>(255, 255 * static_cast<int64_t>(amount) / 100));
    const LObj::CPtr<IGrayImageReader> grayReader = GetGrayReader(gray);
    // The row length and count come from source, so gray must have the same size.
    const LObj::CPtr<IImage> result = MapRGBToGray(source,
        [&grayReader, d](const CRGBColor* in, uint8_t* out, int width, int y) {
            const auto* a = reinterpret_cast<const uint8_t*>(grayReader->GetLine(y));
            for (int x = 0; x < width; ++x) {
                // Blue must exceed red by at least 11. With an amount of 20, d is 51, so ink 200
                // falls to 149 and ink 40 stops at 0.
                out[x] = in[x].Blue - in[x].Red - 10 > 0 ? static_cast<uint8_t>(Clamp255(a[x] - d)) : a[x];
            }
            grayReader->ReleaseLine(y);
        });
    return result;
}

// Blend mixes bytes, so the gray or binarized page and the source must first have the same
// three-channel layout.
LObj::CPtr<IImage> ConvertToRGB(const IImage* image)
{
    LObj::CPtr<IImage> result;
    ApplyTransformer(result, image, L"Image.ColorityConversionToRGBTransformer", nullptr, nullptr);
    return result;
}

// Percent is the share of the processed page: 100 gives that page alone, 0 the source alone.
LObj::CPtr<IImage> Blend(const IImage* processed, const IImage* source, int percent)
{
    const LObj::CPtr<IImageInfo> info = processed->GetImageInfo();
    const LObj::CPtr<IImageInfo> sourceInfo = source->GetImageInfo();
    if (info->GetWidth() != sourceInfo->GetWidth() || info->GetHeight() != sourceInfo->GetHeight()) {
        LObj::GenerateInternalError(kFile, 262);
        return nullptr;
    }
    // The unsigned comparison also refuses negative values. BlendRow's 16-bit arithmetic depends
    // on this range.
    if (static_cast<unsigned>(percent) > 100) {
        LObj::GenerateInternalError(kFile, 264);
        return nullptr;
    }
    const LObj::CPtr<IImage> processedRGB = ConvertToRGB(processed);
    const LObj::CPtr<IImage> sourceRGB = ConvertToRGB(source);
    LObj::CPtr<IImage> result = Services()->CreateWritableRGBImage(info.Ptr(), 4);
    const LObj::CPtr<IRGBImageReader> aReader = GetRGBReader(processedRGB.Ptr());
    const LObj::CPtr<IRGBImageReader> sReader = GetRGBReader(sourceRGB.Ptr());
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(result.Ptr());
    // The rows are mixed as plain bytes; the order of the channels does not matter because all
    // three images share it.
    const int bytes = 3 * info->GetWidth();
    for (int y = 0; y < info->GetHeight(); ++y) {
        const auto* a = reinterpret_cast<const uint8_t*>(aReader->GetLine(y));
        const auto* s = reinterpret_cast<const uint8_t*>(sReader->GetLine(y));
        auto* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        BlendRow(a, s, out, bytes, percent);
        aReader->ReleaseLine(y);
        sReader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
    return result;
}

} // namespace

// The weights add up to 100, so the result fits a byte and equal inputs come out unchanged. With a
// = 200, s = 50 and percent 30, 9500 / 100 gives 95.
void BlendRowScalar(const uint8_t* a, const uint8_t* s, uint8_t* out, int count, int percent)
{
    const int q = 100 - percent;
    for (int i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>((a[i] * percent + s[i] * q) / 100);
    }
}

void BlendRow(const uint8_t* a, const uint8_t* s, uint8_t* out, int count, int percent)
{
    // a p + s q is at most 25500, where x / 100 = (x * 5243) >> 19 exactly: 16-bit lanes, the high half of the
    // product shifted by 3.
    const __m128i p = _mm_set1_epi16(static_cast<int16_t>(percent));
    const __m128i q = _mm_set1_epi16(static_cast<int16_t>(100 - percent));
    const __m128i magic = _mm_set1_epi16(5243);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Bytes are widened to 16 bits before the products, eight pixels' worth of channel bytes
        // being too wide for 8-bit lanes; the sum fits, so keeping the low halves loses nothing.
        const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), p),
            _mm_mullo_epi16(_mm_unpacklo_epi8(vs, zero), q));
        const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), p),
            _mm_mullo_epi16(_mm_unpackhi_epi8(vs, zero), q));
        // For 9500 the high half of the product is 760, and 760 >> 3 is 95, as in the scalar
        // version.
        const __m128i lowQuotient = _mm_srli_epi16(_mm_mulhi_epu16(low, magic), 3);
        const __m128i highQuotient = _mm_srli_epi16(_mm_mulhi_epu16(high, magic), 3);
        // Packing restores the byte order that the unpacking split, and no quotient exceeds 255,
        // so nothing saturates.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lowQuotient, highQuotient));
    }
    // The last 0 to 15 bytes; the vector division is exact, so there is no seam between the two
    // parts.
    BlendRowScalar(a + i, s + i, out + i, count - i, percent);
}

uint8_t ChineeseDirectInk(int l, int r)
{
    const int t = Clamp255(kRedWeight * (r - l));
    return static_cast<uint8_t>(std::max(0, kBaseInk - BrightnessTable().Value[l] - t));
}

uint8_t ChineeseTopHatSourceInk(int l, int r)
{
    return TopHatSourceInk(l, r);
}

// Erosion followed by dilation at the same radius is the opening. One parameter object serves both
// passes, so the operation has to be switched between them.
LObj::CPtr<IImage> TopHat(const IImage* image, int window)
{
    const auto params = CreateObject<IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
    params->SetRadius(window);
    params->SetOperation(GMO_Erosion);
    LObj::CPtr<IImage> eroded;
    ApplyGrayMorphology(eroded, image, params.Ptr());
    params->SetOperation(GMO_Dilation);
    LObj::CPtr<IImage> opened;
    ApplyGrayMorphology(opened, eroded.Ptr(), params.Ptr());
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    LObj::CPtr<IImage> result = Services()->CreateWritableGrayImage(info.Ptr(), 4);
    const LObj::CPtr<IGrayImageReader> sourceReader = GetGrayReader(image);
    const LObj::CPtr<IGrayImageReader> openedReader = GetGrayReader(opened.Ptr());
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(result.Ptr());
    const int width = info->GetWidth();
    for (int y = 0; y < info->GetHeight(); ++y) {
        const auto* s = reinterpret_cast<const uint8_t*>(sourceReader->GetLine(y));
        const auto* o = reinterpret_cast<const uint8_t*>(openedReader->GetLine(y));
        auto* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        for (int x = 0; x < width; ++x) {
            // The comparison keeps a negative difference from wrapping in 8 bits. Ink 200 over an
            // opened 40 leaves 160.
            out[x] = static_cast<uint8_t>(s[x] > o[x] ? s[x] - o[x] : 0);
        }
        sourceReader->ReleaseLine(y);
        openedReader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
    return result;
}

// The bins must add up to count and the shares lie in 0..1, or the loops may not end. With 80
// pixels at ink 0, 15 at 10 and 5 at 200, shares 0.9 and 0.01 need 90 and 1 pixels, giving light =
// 11 and dark = 199. A share that rounds to no pixels leaves its cut at 0 or 255.
void FindLevelsCuts(const int64_t histogram[256], int64_t count, double low, double high, uint8_t& light, uint8_t& dark)
{
    const int64_t lowCount = RoundToInt(static_cast<double>(count) * low);
    const int64_t highCount = RoundToInt(static_cast<double>(count) * high);
    int64_t sum = 0;
    light = 0;
    while (sum < lowCount) {
        sum += histogram[light++];
    }
    sum = 0;
    dark = 255;
    while (sum < highCount) {
        sum += histogram[dark--];
    }
}

LObj::CPtr<IImage> LevelsByFractions(const IImage* image, double low, double high)
{
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError(kFile, 205);
        return nullptr;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = info->GetWidth();
    int64_t histogram[256] = {};
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    for (int y = 0; y < info->GetHeight(); ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
        for (int x = 0; x < width; ++x) {
            ++histogram[row[x]];
        }
        reader->ReleaseLine(y);
    }
    uint8_t light = 0;
    uint8_t dark = 0;
    // One factor is widened first so that the pixel count is multiplied in 64 bits.
    FindLevelsCuts(histogram, static_cast<int64_t>(width) * info->GetHeight(), low, high, light, dark);
    const auto levels = CreateObject<ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
    // The cuts are in ink while the levels are in brightness, hence the inversion: light = 11 and
    // dark = 199 become white level 244 and black level 56.
    levels->SetInputWhiteLevel(255 - light);
    levels->SetInputBlackLevel(255 - dark);
    levels->SetMidtone(kMidtone);
    LObj::CPtr<IImage> result;
    ApplyTransformer(result, image, L"Image.LevelsAdjustmentTransformer", levels.Ptr(), nullptr);
    return result;
}

// The converter is appended only after all the checks pass, so a refused call leaves the chain as
// it was.
void CChineeseMatrixTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError(kFile, 52);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError(kFile, 53);
        return;
    }
    if (image->GetColority() != C_RGB) {
        LObj::GenerateInternalError(kFile, 54);
        return;
    }
    const auto* settings = dynamic_cast<const IChineeseMatrixTransformerParams*>(params);
    if (settings == nullptr) {
        LObj::GenerateInternalError(kFile, 56);
        return;
    }
    AppendConverter(converters, this, image, params);
    // Method 0 is the direct conversion; every other value takes the top-hat road.
    LObj::CPtr<IImage> gray = settings->GetMethod() == 0 ? ConvertDirectly(image) : ConvertWithTopHat(image);
    // An amount below 1 skips the step, so a negative one cannot add ink. The source is passed
    // too, because the gray image no longer tells which pixels were blue.
    if (settings->GetBlueSuppression() >= 1) {
        gray = SuppressBlue(gray.Ptr(), image, settings->GetBlueSuppression());
    }
    // Binarization follows the suppression so that it judges the lightened ink.
    if (settings->GetBinarize()) {
        const auto binarization = CreateObject<IBinarizationParams>(L"Image.BinarizationParams");
        binarization->SetCleanupLevel(0);
        gray = ApplyMainBinarizer(gray.Ptr(), binarization.Ptr(), nullptr);
    }
    // The blend runs for every setting, so the result is an RGB image even after binarization or
    // at 100 percent.
    result = Blend(gray.Ptr(), image, settings->GetBlendPercent());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CChineeseMatrixTransformer)
