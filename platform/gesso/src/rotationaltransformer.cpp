// "Image.RotationalImageTransformer": quarter turns move pixels exactly; other angles sample the source at the
// back-mapped centre of every result pixel, nearest or bilinear, the background outside.
#include <algorithm>
#include <cmath>
#include <vector>
#include "calllog.h"
#include "coretransformer.h"
#include "gessoerror.h"
#include "imagelimits.h"
#include "imagerows.h"
#include "quarterturn.h"
#include "registry.h"
#include "rotationmath.h"
#include "rounding.h"

namespace Gesso {

namespace {

// Rotates an image about its centre. Transform checks the parameters, classifies the angle with
// TurnOf, derives the result size and then takes one of three paths: a plain copy for a zero turn,
// an exact pixel move for other quarter turns, or sampling in Turn for the remaining angles. The
// coordinates converter and the size query use the same TurnOf and RotatedSize, so the sizes they
// give match the image produced. Parameters that are null or of another type fail in Typed with
// 750 or 751.
const Image::IImageRotationParams* Typed(const LObj::IObject* params)
{
    Require(params != nullptr, 750);
    const Image::IImageRotationParams* typed = dynamic_cast<const Image::IImageRotationParams*>(params);
    Require(typed != nullptr, 751);
    return typed;
}

CSize RotatedSize(const CSize& s, const CTurn& turn)
{
    if (turn.Quarter >= 0) {
        return turn.Quarter % 2 == 0 ? s : CSize(s.Height, s.Width);
    }
    const double c = std::fabs(turn.Cos), n = std::fabs(turn.Sin);
    // The size is that of the box around the turned rectangle. 100 x 50 at 30 degrees gives 86.6 +
    // 25 = 111.6, so 112 wide, and 50 + 43.3 = 93.3, so 93 high. A thin image may round to 0,
    // hence the minimum of 1.
    return CSize(std::max(1, RoundHalfAway(s.Width * c + s.Height * n)), std::max(1, RoundHalfAway(s.Width * n + s.Height * c)));
}

// Every gray or RGB row of a source of any origin, held together and given back at the end.
class CHeldRows {
public:
    explicit CHeldRows(const Image::IImage* image) : reader(image->GetReader())
    {
        // Both pointers borrow from reader, which the member keeps alive. At least one must be
        // set, and gray is preferred wherever a line is fetched or released.
        gray = dynamic_cast<Image::IGrayImageReader*>(reader.Ptr());
        rgb = dynamic_cast<Image::IRGBImageReader*>(reader.Ptr());
        Require(gray != nullptr || rgb != nullptr, 753);
        const int height = image->GetImageInfo()->GetHeight();
        rows.reserve(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            rows.push_back(gray != nullptr ? reinterpret_cast<const uint8_t*>(gray->GetLine(y))
                                           : reinterpret_cast<const uint8_t*>(rgb->GetLine(y)));
        }
    }
    ~CHeldRows()
    {
        // The destructor body runs before the members are destroyed, so the lines go back while
        // the reader still exists.
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            if (gray != nullptr) {
                gray->ReleaseLine(y);
            } else {
                rgb->ReleaseLine(y);
            }
        }
    }
    // A copy would release the same lines a second time.
    CHeldRows(const CHeldRows&) = delete;
    CHeldRows& operator=(const CHeldRows&) = delete;

    const uint8_t* const* Rows() const { return rows.data(); }

private:
    LObj::CPtr<LObj::IObject> reader;
    Image::IGrayImageReader* gray = nullptr;
    Image::IRGBImageReader* rgb = nullptr;
    std::vector<const uint8_t*> rows;
};

// Gray and RGB: one pass from the source rows into the result's store. Bitonal: through byte planes, as its
// runs are expanded and encoded anyway.
LObj::CPtr<Image::IImage> QuarterTurn(const Image::IImage* image, int quarter, const Image::IImageInfo* info)
{
    const LObj::CPtr<Image::IImageInfo> sourceInfo = image->GetImageInfo();
    const int w = sourceInfo->GetWidth(), h = sourceInfo->GetHeight();
    const int colority = image->GetColority();
    if (colority == Image::C_BW) {
        const CPlane source = ReadPlane(image);
        CPlane turned;
        turned.Width = info->GetWidth();
        turned.Height = info->GetHeight();
        // A quarter turn swaps width and height but keeps the number of pixels, so the byte count
        // carries over.
        turned.Data.resize(source.Data.size());
        std::vector<const uint8_t*> rows(static_cast<size_t>(h));
        std::vector<uint8_t*> out(static_cast<size_t>(turned.Height));
        for (int y = 0; y < h; ++y) {
            rows[y] = source.Row(y);
        }
        for (int y = 0; y < turned.Height; ++y) {
            out[y] = turned.Row(y);
        }
        TurnQuarter(rows.data(), w, h, 1, quarter, out.data());
        return ImageFromPlane(colority, turned, info);
    }
    const LObj::CPtr<CImage> result = NewWritableImage(colority, info);
    CImageStore* store = result->Store();
    std::vector<uint8_t*> out(static_cast<size_t>(store->Height()));
    for (int y = 0; y < store->Height(); ++y) {
        out[y] = store->Row(y);
    }
    // Declared in this scope so that the source rows stay held until TurnQuarter has read them,
    // and are released on return.
    const CHeldRows rows(image);
    TurnQuarter(rows.Rows(), w, h, colority == Image::C_RGB ? 3 : 1, quarter, out.data());
    return LObj::CPtr<Image::IImage>(result.Ptr());
}

CPlane Turn(const CPlane& in, const CSize& size, const CTurn& turn, int mode, const uint8_t* background)
{
    CPlane out;
    out.Channels = in.Channels;
    out.Width = size.Width;
    out.Height = size.Height;
    out.Data.resize(static_cast<size_t>(size.Width) * size.Height * in.Channels);
    const int c = in.Channels, w = in.Width, h = in.Height;
    for (int y = 0; y < size.Height; ++y) {
        uint8_t* to = out.Row(y);
        const double dy = y + 0.5 - size.Height / 2.0;
        for (int x = 0; x < size.Width; ++x) {
            // The rotation converter's back map of the pixel centre.
            const double dx = x + 0.5 - size.Width / 2.0;
            // Goes from result to source, so every result pixel gets a value and no holes appear.
            // Offsets are taken from the two image centres, which therefore map onto each other.
            const double px = w / 2.0 + turn.Cos * dx + turn.Sin * dy;
            const double py = h / 2.0 - turn.Sin * dx + turn.Cos * dy;
            const double fx = std::floor(px), fy = std::floor(py);
            // Written as a negated inside test so that a NaN coordinate also takes the background
            // instead of reaching the casts below.
            if (!(fx >= 0 && fx < w && fy >= 0 && fy < h)) {
                std::copy(background, background + c, to + x * c);
                continue;
            }
            if (mode == 0) {
                const uint8_t* p = in.Row(static_cast<int>(fy)) + static_cast<int>(fx) * c;
                std::copy(p, p + c, to + x * c);
                continue;
            }
            // Pixel centres lie at half coordinates, so subtracting 0.5 makes whole numbers fall
            // on centres. For px = 3.2, u = 2.7, x0 = 2 and ax = 0.7: pixel 2 weighs 0.3 and pixel
            // 3 weighs 0.7.
            const double u = px - 0.5, v = py - 0.5;
            const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
            const double ax = u - x0, ay = v - y0;
            // Near an edge a neighbour may lie outside, and clamping repeats the edge pixel. For
            // px = 0.2, u = -0.3 and x0 = -1, so xa and xb are both 0.
            const int xa = std::min(std::max(x0, 0), w - 1), xb = std::min(std::max(x0 + 1, 0), w - 1);
            const int ya = std::min(std::max(y0, 0), h - 1), yb = std::min(std::max(y0 + 1, 0), h - 1);
            for (int ch = 0; ch < c; ++ch) {
                const double top = (1 - ax) * in.Row(ya)[xa * c + ch] + ax * in.Row(ya)[xb * c + ch];
                const double bottom = (1 - ax) * in.Row(yb)[xa * c + ch] + ax * in.Row(yb)[xb * c + ch];
                // Adding 0.5 before the floor rounds to the nearest value; the clamp on the next
                // line guards the cast to a byte.
                const double value = std::floor((1 - ay) * top + ay * bottom + 0.5);
                to[x * c + ch] = static_cast<uint8_t>(std::min(255.0, std::max(0.0, value)));
            }
        }
    }
    return out;
}

char Hex(unsigned v) { return "0123456789ABCDEF"[v & 15]; }

std::string PackedText(uint32_t packed)
{
    std::string text = "0x";
    // Takes four bits at a time from the top, so there are always eight digits: 255 becomes
    // 0x000000FF.
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += Hex(packed >> shift);
    }
    return text;
}

} // namespace

class CRotationalImageTransformer final : public CCoreTransformer {
public:
    void Transform(LObj::CPtr<Image::IImage>& result, const Image::IImage* image, const LObj::IObject* params,
        Image::ICompoundCoordinatesConverter* converters) override
    {
        Require(image != nullptr, 752);
        const Image::IImageRotationParams* typed = Typed(params);
        AppendConverter(image, params, converters);
        const CTurn turn = TurnOf(typed->GetAngle());
        const CSize size = RotatedSize(SizeOf(image), turn);
        const int colority = image->GetColority();
        const Image::CColor colour = typed->GetBackgroundColor();
        // The order blue, green, red is that of the samples in an RGB pixel, as Turn copies these
        // bytes straight into the row. One-channel images use just the first entry, which is
        // replaced below.
        uint8_t background[3] = {colour.Blue, colour.Green, colour.Red};
        if (colority == Image::C_Gray) {
            background[0] = colour.InkDensity;
        } else if (colority == Image::C_BW) {
            background[0] = colour.IsLight ? 0 : 255;
        }
        // Comes before any path allocates its result, as an oblique angle can make the result much
        // larger than the source.
        CheckImageSize(colority, size.Width, size.Height);
        if (turn.Quarter == 0) {
            result = ImageFromPlane(colority, ReadPlane(image), ResultInfo(image, size).Ptr());
        } else if (turn.Quarter > 0) {
            result = QuarterTurn(image, turn.Quarter, ResultInfo(image, size).Ptr());
        } else {
            // Bitonal images are sampled by nearest pixel whatever mode was asked for, since
            // blending would produce values between black and white. The log below still reports
            // the requested mode.
            const int mode = colority == Image::C_BW ? 0 : typed->GetInterpolationMode();
            result = ImageFromPlane(colority, Turn(ReadPlane(image), size, turn, mode, background), ResultInfo(image, size).Ptr());
        }
        Log("Image.RotationalImageTransformer", image, size,
            "angle=" + RationalText(typed->GetAngle()) + " bg=" + PackedText(colour.Packed) + " opt="
                + std::to_string(typed->GetInterpolationMode()) + "," + std::to_string(typed->GetReservedOption()),
            converters != nullptr);
    }

    LObj::CPtr<Image::ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override
    {
        const Image::IImageRotationParams* typed = Typed(params);
        return Creator()->CreateRotation(sourceSize, RotatedSize(sourceSize, TurnOf(typed->GetAngle())), typed->GetAngle());
    }

    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override
    {
        // Null parameters are answered with false here, unlike in the other methods, where Typed
        // fails on them.
        if (params == nullptr) {
            return false;
        }
        resultSize = RotatedSize(sourceSize, TurnOf(Typed(params)->GetAngle()));
        return true;
    }
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(RotationalImageTransformer, Gesso::CRotationalImageTransformer)
