// "Image.MainBinarizer": gray or RGB to bitonal, black where the ink density is at least the threshold
// (fixed, or the global Otsu threshold of the ink histogram); a bitonal image comes back as itself.
#include <vector>
#include "coretransformer.h"
#include "gessoerror.h"
#include "imagerows.h"
#include "registry.h"
#include "rleline.h"

namespace Gesso {

namespace {

// Null params mean the defaults, but an object of another type fails with 760 instead of being
// ignored.
const Image::IBinarizationParams* Typed(const LObj::IObject* params)
{
    if (params == nullptr) {
        return nullptr; // the defaults
    }
    const Image::IBinarizationParams* typed = dynamic_cast<const Image::IBinarizationParams*>(params);
    Require(typed != nullptr, 760);
    return typed;
}

// Ink of row pixels: gray as it is, RGB through the fixed-point brightness.
void InkRow(const uint8_t* row, int width, int colority, uint8_t* ink)
{
    if (colority == Image::C_Gray) {
        std::copy(row, row + width, ink);
        return;
    }
    for (int x = 0; x < width; ++x) {
        ink[x] = Image::InkDensityOf(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
}

// The threshold t in 1..255 that maximises the between-class variance of ink < t and ink >= t; the lowest on ties.
int OtsuThreshold(const std::vector<int64_t>& histogram)
{
    double total = 0, sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += double(histogram[static_cast<size_t>(i)]);
        sum += double(i) * double(histogram[static_cast<size_t>(i)]);
    }
    // Starting below zero lets t = 1 win even with a variance of 0. An image of a single ink value
    // therefore gets threshold 1: it turns all black if that value is at least 1, and all white if
    // it is 0.
    int best = 1;
    double bestVariance = -1;
    double lowCount = 0, lowSum = 0;
    for (int t = 1; t < 256; ++t) {
        // Moves the bin t - 1 into the low class, so that both sums cover exactly the ink below t
        // without being recounted for each t.
        lowCount += double(histogram[static_cast<size_t>(t - 1)]);
        lowSum += double(t - 1) * double(histogram[static_cast<size_t>(t - 1)]);
        const double highCount = total - lowCount;
        double variance = 0;
        // With one class empty its mean would divide by zero, so the variance stays 0.
        if (lowCount > 0 && highCount > 0) {
            // The difference of the two class means. With three pixels of ink 10 and one of 200,
            // each t from 11 to 200 gives 3 * 1 * 190 * 190 = 108300.
            const double difference = lowSum / lowCount - (sum - lowSum) / highCount;
            variance = lowCount * highCount * difference * difference;
        }
        // The strict comparison keeps the first of equal maxima, 11 in that example.
        if (variance > bestVariance) {
            bestVariance = variance;
            best = t;
        }
    }
    return best;
}

} // namespace

class CMainBinarizer final : public CSameSizeTransformer {
public:
    void Transform(LObj::CPtr<Image::IImage>& result, const Image::IImage* image, const LObj::IObject* params,
        Image::ICompoundCoordinatesConverter* converters) override
    {
        Require(image != nullptr, 761);
        const Image::IBinarizationParams* typed = Typed(params);
        // Called before the bitonal shortcut, so that path passes through it as well.
        AppendConverter(image, params, converters);
        const int method = typed != nullptr ? typed->GetMethod() : 0;
        int threshold = typed != nullptr ? typed->GetThreshold() : 128;
        const CImage* own = dynamic_cast<const CImage*>(image);
        std::string text = "method=" + std::to_string(method) + " threshold=" + std::to_string(threshold);
        // A layer made by SplitColorityLayers carries a tag, which lets the log tell which split
        // and layer was binarized.
        if (own != nullptr && !own->LayerTag().empty()) {
            text += " layer=" + own->LayerTag();
        }
        const CSize size = SizeOf(image);
        const int colority = image->GetColority();
        if (colority == Image::C_BW) {
            // Nothing is converted, so the result shares the source object, and method and
            // threshold only reach the log.
            result = const_cast<Image::IImage*>(image);
            Log("Image.MainBinarizer", image, size, text, converters != nullptr);
            return;
        }
        CImageRows rows(image);
        std::vector<uint8_t> ink(static_cast<size_t>(size.Width));
        // Otsu needs the histogram of the whole image before any pixel can be decided, so the rows
        // are read twice. The computed threshold replaces the given one, and the log text keeps
        // both.
        if (method == 1) {
            std::vector<int64_t> histogram(256, 0);
            for (int y = 0; y < size.Height; ++y) {
                InkRow(rows.Row(y), size.Width, colority, ink.data());
                for (uint8_t v : ink) {
                    ++histogram[v];
                }
            }
            threshold = OtsuThreshold(histogram);
            text += " otsu=" + std::to_string(threshold);
        }
        LObj::CPtr<CImage> bitonal = NewWritableImage(Image::C_BW, ResultInfo(image, size).Ptr());
        CLine line;
        for (int y = 0; y < size.Height; ++y) {
            InkRow(rows.Row(y), size.Width, colority, ink.data());
            for (uint8_t& v : ink) {
                // Reuses the ink buffer for the 0 or 1 flags that the encoder takes. At threshold
                // 128, ink 128 is black and 127 white; a threshold of 0 or less makes everything
                // black, and one above 255 everything white.
                v = v >= threshold ? 1 : 0;
            }
            EncodeBytesToLine(ink.data(), size.Width, line);
            bitonal->Store()->CommitLine(y, line.data(), line.size());
        }
        // Handed over only after the last row is committed, so the caller does not receive a
        // half-filled image if a row fails.
        result = LObj::CPtr<Image::IImage>(bitonal.Ptr());
        Log("Image.MainBinarizer", image, size, text, converters != nullptr);
    }
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(MainBinarizer, Gesso::CMainBinarizer)
