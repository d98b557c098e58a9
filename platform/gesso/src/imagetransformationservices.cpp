// "Image.ImageTransformationServices": brightness histograms and the split of a colour image into three ink
// layers, each tagged for the call log.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>
#include <gesso/services.h>
#include "calllog.h"
#include "coloritylayerssplittingparams.h"
#include "gessoerror.h"
#include "imagerows.h"
#include "registry.h"
#include "rleline.h"

namespace Gesso {

namespace {

// Ink and brightness run opposite ways: an ink density of 255 gives brightness 0, and no ink gives
// 255.
uint8_t Brightness(const uint8_t* bgr) { return static_cast<uint8_t>(255 - Image::InkDensityOf(bgr[0], bgr[1], bgr[2])); }

// Bins of brightness, one per pixel.
void BrightnessHistogram(CImageRows& rows, int32_t histogram[256])
{
    // Cleared first, because the rows below only add to the bins and the caller's array may hold
    // anything.
    std::fill(histogram, histogram + 256, 0);
    const int width = rows.Width();
    for (int y = 0; y < rows.Height(); ++y) {
        // A bitonal row has just two brightness values, so it is counted from its runs without
        // visiting pixels: 30 black pixels in a row of 100 add 30 to bin 0 and 70 to bin 255.
        if (rows.Colority() == Image::C_BW) {
            const int black = LineArea(rows.Line(y));
            histogram[0] += black;
            histogram[255] += width - black;
        } else if (rows.Colority() == Image::C_Gray) {
            const uint8_t* row = rows.Row(y);
            for (int x = 0; x < width; ++x) {
                // Gray rows store ink, so the value is turned over to land in the same brightness
                // scale as the other formats: a stored 0 counts in bin 255.
                ++histogram[255 - row[x]];
            }
        } else {
            const uint8_t* row = rows.Row(y);
            for (int x = 0; x < width; ++x) {
                ++histogram[Brightness(row + 3 * x)];
            }
        }
    }
}

// Guards splitsWithoutParams, which all instances and threads share.
std::mutex splitMutex;
int splitsWithoutParams = 0;

} // namespace

class CImageTransformationServices final : public Image::IImageTransformationServices {
public:
    void CalculateHistogram(const Image::IImage* image, int channel, int32_t histogram[256]) override
    {
        Require(image != nullptr && histogram != nullptr, 901);
        CImageRows rows(image);
        // Channel 3 asks for brightness on a colour image. Gray and bitonal images have no
        // channels to choose from, so they take this path whatever channel says, even a value that
        // would be refused for RGB.
        if (rows.Colority() != Image::C_RGB || channel == 3) {
            BrightnessHistogram(rows, histogram);
            return;
        }
        Require(channel >= 0 && channel <= 2, 902);
        std::fill(histogram, histogram + 256, 0);
        for (int y = 0; y < rows.Height(); ++y) {
            const uint8_t* row = rows.Row(y);
            for (int x = 0; x < rows.Width(); ++x) {
                // The channel number is the byte offset inside the three-byte pixel: 0 is blue, 1
                // green and 2 red.
                ++histogram[row[3 * x + channel]];
            }
        }
    }

    void CalculateChannelHistograms(const Image::IImage* image, int32_t red[256], int32_t green[256],
        int32_t blue[256]) override
    {
        Require(image != nullptr && red != nullptr && green != nullptr && blue != nullptr, 903);
        CImageRows rows(image);
        if (rows.Colority() != Image::C_RGB) {
            // Without colour the three histograms are equal, so the image is read once and the
            // bins are copied.
            BrightnessHistogram(rows, red);
            std::copy(red, red + 256, green);
            std::copy(red, red + 256, blue);
            return;
        }
        std::fill(red, red + 256, 0);
        std::fill(green, green + 256, 0);
        std::fill(blue, blue + 256, 0);
        for (int y = 0; y < rows.Height(); ++y) {
            const uint8_t* row = rows.Row(y);
            for (int x = 0; x < rows.Width(); ++x) {
                ++blue[row[3 * x]];
                ++green[row[3 * x + 1]];
                ++red[row[3 * x + 2]];
            }
        }
    }

    void SplitColorityLayers(const Image::IImage* image, const Image::IColorityLayersSplittingParams* params,
        LObj::CPtr<Image::IImage>& first, LObj::CPtr<Image::IImage>& second, LObj::CPtr<Image::IImage>& third) override;
};

// Without an index the layers are total ink, the ink of the darkest channel and the colour spread;
// with one they are the three inverted channels, starting from that index. A bitonal image is
// refused.
void CImageTransformationServices::SplitColorityLayers(const Image::IImage* image,
    const Image::IColorityLayersSplittingParams* params, LObj::CPtr<Image::IImage>& first,
    LObj::CPtr<Image::IImage>& second, LObj::CPtr<Image::IImage>& third)
{
    Require(image != nullptr, 904);
    const int colority = image->GetColority();
    Require(colority != Image::C_BW, 905);
    // Stays at -1 when no index is given, which selects the ink and spread layers in the pixel
    // loop.
    int index = -1;
    std::string indices = "none";
    if (params != nullptr && params->GetIndices().Size() > 0) {
        index = params->GetIndices()[0];
        // Only the first index is used, and it must be 0 to 2 because it becomes a byte offset
        // into the pixel.
        Require(index >= 0 && index <= 2, 906);
        indices = std::to_string(index);
    }
    int split;
    // The cast gives null both for missing params and for another implementation of the interface,
    // so both kinds draw their number from the shared counter. The number is taken before the gray
    // shortcut, so gray images use one up too.
    const CColorityLayersSplittingParams* own = dynamic_cast<const CColorityLayersSplittingParams*>(params);
    if (own != nullptr) {
        split = own->NextSplit();
    } else {
        std::lock_guard<std::mutex> lock(splitMutex);
        split = ++splitsWithoutParams;
    }
    Gesso::Test::CCallLogEntry entry;
    entry.Name = "Image.ImageTransformationServices";
    entry.SourceColority = colority;
    LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    entry.SourceSize = entry.ResultSize = CSize(info->GetWidth(), info->GetHeight());
    entry.Params = "split=" + std::to_string(split) + " indices=" + indices;
    if (colority == Image::C_Gray) {
        // A gray image is already a single ink layer, so all three results are the source object
        // itself, neither copied nor tagged; a change made through one shows in the others.
        first = second = third = const_cast<Image::IImage*>(image);
        AppendCallLog(entry);
        return;
    }
    LObj::CPtr<CImage> layers[3];
    for (int i = 0; i < 3; ++i) {
        layers[i] = NewWritableImage(Image::C_Gray, info.Ptr());
        // The tag ties the layer to this call's log entry through the split number, for example
        // "split 4 / layer 1". CMainBinarizer repeats it in its own log text.
        layers[i]->SetLayerTag("split " + std::to_string(split) + " / layer " + std::to_string(i + 1));
    }
    CImageRows rows(image);
    const int width = rows.Width();
    for (int y = 0; y < rows.Height(); ++y) {
        const uint8_t* row = rows.Row(y);
        uint8_t* a = layers[0]->Store()->Row(y);
        uint8_t* b = layers[1]->Store()->Row(y);
        uint8_t* c = layers[2]->Store()->Row(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + 3 * x;
            if (index < 0) {
                // For channel bytes 200, 50, 50, low is 50 and high is 200, so the second layer
                // gets 205 and the third 150. Any neutral pixel has low equal to high, which
                // leaves the third layer at 0.
                const uint8_t low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
                a[x] = Image::InkDensityOf(p[0], p[1], p[2]);
                b[x] = static_cast<uint8_t>(255 - low);
                c[x] = static_cast<uint8_t>(high - low);
            } else {
                // The other two channels follow cyclically: index 1 puts green in the first layer,
                // red in the second and blue in the third. Inverting turns light into ink, so a
                // full channel of 255 becomes 0.
                a[x] = static_cast<uint8_t>(255 - p[index]);
                b[x] = static_cast<uint8_t>(255 - p[(index + 1) % 3]);
                c[x] = static_cast<uint8_t>(255 - p[(index + 2) % 3]);
            }
        }
    }
    // The results are set only once every row is filled, so a failure in the loop leaves the
    // caller's pointers as they were.
    first = LObj::CPtr<Image::IImage>(layers[0].Ptr());
    second = LObj::CPtr<Image::IImage>(layers[1].Ptr());
    third = LObj::CPtr<Image::IImage>(layers[2].Ptr());
    AppendCallLog(entry);
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(ImageTransformationServices, Gesso::CImageTransformationServices)
