// "Image.RemovePerspectiveDistortion": maps the quadrilateral P0 P1 P2 P3 (top-left, top-right, bottom-left,
// bottom-right) onto an upright rectangle by the homography of the four corners, sampling bilinearly.
#include <algorithm>
#include <climits>
#include <cmath>
#include <loamobj/factory.h>
#include <gesso/services.h>
#include "calllog.h"
#include "gessoerror.h"
#include "imageinfo.h"
#include "imagelimits.h"
#include "imagerows.h"
#include "registry.h"
#include "rounding.h"

namespace Gesso {

namespace {

// Straightens a photographed page: the setters store four corners, a ratio, a background and a
// target, and Transform and CreateCoordinatesConverter both derive the result size and the
// homography from them. The homography runs from result to source, so Transform visits each result
// pixel once and looks up its colour, leaving no holes. The converter carries the inverse, from
// source to result. Set everything before either call, and change nothing between them, or pixels
// and converter will disagree. A quadrilateral without a usable homography yields the source image
// itself and the identity converter.
int Length(const LObj::CPoint& a, const LObj::CPoint& b)
{
    // Corners far apart are longer than any image side may be.
    return static_cast<int>(std::min(std::hypot(double(b.x) - a.x, double(b.y) - a.y), double(INT_MAX)));
}

// Solves the n×n system a·x = b in place by elimination with partial pivoting; false when singular.
bool Solve(double a[8][8], double b[8], int n)
{
    for (int col = 0; col < n; ++col) {
        // The search for the largest entry is needed even for ordinary corners: the first result
        // corner is (0,0), so the first equation starts with 0 and could not serve as its own
        // pivot.
        int pivot = col;
        for (int row = col + 1; row < n; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) {
                pivot = row;
            }
        }
        // Only an exact zero or a non-finite pivot counts as singular; there is no tolerance for
        // small ones.
        if (a[pivot][col] == 0 || !std::isfinite(a[pivot][col])) {
            return false;
        }
        // Whole rows change places, and b must follow in step or each equation would lose its
        // right-hand side.
        std::swap(a[pivot], a[col]);
        std::swap(b[pivot], b[col]);
        for (int row = col + 1; row < n; ++row) {
            const double f = a[row][col] / a[col][col];
            for (int k = col; k < n; ++k) {
                a[row][k] -= f * a[col][k];
            }
            b[row] -= f * b[col];
        }
    }
    // Back substitution from the last unknown upwards: entries of b below the current row already
    // hold solved values, so b ends up as the answer.
    for (int row = n - 1; row >= 0; --row) {
        double v = b[row];
        for (int k = row + 1; k < n; ++k) {
            v -= a[row][k] * b[k];
        }
        b[row] = v / a[row][row];
    }
    return true;
}

// Inverts a row-major 3×3 matrix as the adjugate divided by the determinant. The arrays must not
// overlap, because m is still read after the first entries of out are written. On false, out is
// left untouched.
bool Invert(const double m[9], double out[9])
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
        + m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (det == 0 || !std::isfinite(det)) {
        return false;
    }
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

std::string PointText(const LObj::CPoint& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

} // namespace

class CRemovePerspectiveDistortion final : public Image::IRemovePerspectiveDistortion {
public:
    void SetTopLeftPoint(const LObj::CPoint& p) override { corners[0] = p; }
    void SetTopRightPoint(const LObj::CPoint& p) override { corners[1] = p; }
    void SetBottomLeftPoint(const LObj::CPoint& p) override { corners[2] = p; }
    void SetBottomRightPoint(const LObj::CPoint& p) override { corners[3] = p; }
    void SetAspectRatio(double value) override { ratio = value; }
    void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue) override
    {
        background = Image::CColor::FromBGR(blue, green, red);
    }
    void SetTargetSize(CSize size) override { target = size; }

    void Transform(LObj::CPtr<Image::IImage>& result, const Image::IImage* image,
        Image::ICompoundCoordinatesConverter* converters) override;
    void CreateCoordinatesConverter(LObj::CPtr<Image::ICoordinatesConverter>& result, const CSize& sourceSize) override;

private:
    CSize ResultSize() const;
    // The homography from result to source points; false for a degenerate quadrilateral.
    bool Homography(const CSize& size, double m[9]) const;

    LObj::CPoint corners[4];
    // Width divided by height; zero or less leaves the measured or given proportions alone.
    double ratio = 0;
    // Painted wherever a result pixel maps outside the source.
    Image::CColor background = Image::CColor::White();
    // Counts only when both sides are positive; otherwise the size is measured from the corners.
    CSize target;
};

CSize CRemovePerspectiveDistortion::ResultSize() const
{
    CSize size = target;
    if (size.Width <= 0 || size.Height <= 0) {
        // The longer of two opposite edges decides, so neither is shrunk: top 300, bottom 400,
        // left 200 and right 220 give 400 by 220. The lower bound of 1 keeps coinciding corners
        // from giving an empty size.
        size.Width = std::max(1, std::max(Length(corners[0], corners[1]), Length(corners[2], corners[3])));
        size.Height = std::max(1, std::max(Length(corners[0], corners[2]), Length(corners[1], corners[3])));
    }
    if (ratio > 0) {
        // The height stays and the width gives way, even when a target was set: 400 by 220 with
        // ratio 1.5 becomes 330 by 220.
        size.Width = std::max(1, RoundHalfAway(size.Height * ratio));
    }
    return size;
}

bool CRemovePerspectiveDistortion::Homography(const CSize& size, double m[9]) const
{
    // Same order as the corners array. The far corners lie at Width and Height, one past the last
    // pixel index, so in a result 100 wide the last column, x = 99, samples a little short of the
    // right edge.
    const double from[4][2] = {{0, 0}, {double(size.Width), 0}, {0, double(size.Height)},
        {double(size.Width), double(size.Height)}};
    double a[8][8] = {};
    double b[8];
    for (int i = 0; i < 4; ++i) {
        const double x = from[i][0], y = from[i][1], u = corners[i].x, v = corners[i].y;
        // Each corner gives two linear equations. Multiplying out u = (m0·x + m1·y + m2) / (m6·x +
        // m7·y + 1) leaves m0·x + m1·y + m2 - u·x·m6 - u·y·m7 = u, and v does the same with m3 to
        // m5.
        const double rowU[8] = {x, y, 1, 0, 0, 0, -u * x, -u * y};
        const double rowV[8] = {0, 0, 0, x, y, 1, -v * x, -v * y};
        std::copy(rowU, rowU + 8, a[2 * i]);
        std::copy(rowV, rowV + 8, a[2 * i + 1]);
        b[2 * i] = u;
        b[2 * i + 1] = v;
    }
    if (!Solve(a, b, 8)) {
        return false;
    }
    std::copy(b, b + 8, m);
    // A homography is defined only up to scale; fixing the last entry at 1 leaves eight unknowns
    // for the eight equations.
    m[8] = 1;
    double inverse[9];
    // The inverse itself is dropped. What matters is that it exists, since
    // CreateCoordinatesConverter inverts the same matrix again without checking the outcome.
    return Invert(m, inverse);
}

void CRemovePerspectiveDistortion::CreateCoordinatesConverter(LObj::CPtr<Image::ICoordinatesConverter>& result,
    const CSize& sourceSize)
{
    LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"Image.CoordinatesConvertersCreator");
    Image::ICoordinatesConvertersCreator* creator = dynamic_cast<Image::ICoordinatesConvertersCreator*>(object.Ptr());
    Require(creator != nullptr, 920);
    const CSize size = ResultSize();
    double toSource[9], toResult[9];
    if (!Homography(size, toSource)) {
        result = creator->CreateIdentity(sourceSize);
        return;
    }
    Invert(toSource, toResult);
    result = creator->CreateProjective(sourceSize, size, toResult);
}

void CRemovePerspectiveDistortion::Transform(LObj::CPtr<Image::IImage>& result, const Image::IImage* image,
    Image::ICompoundCoordinatesConverter* converters)
{
    Require(image != nullptr, 921);
    LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    const CSize sourceSize(info->GetWidth(), info->GetHeight());
    // The chain gains a step in the degenerate case too, namely the identity.
    if (converters != nullptr) {
        LObj::CPtr<Image::ICoordinatesConverter> step;
        CreateCoordinatesConverter(step, sourceSize);
        converters->Append(step.Ptr());
    }
    const CSize size = ResultSize();
    double m[9];
    const bool regular = Homography(size, m);
    Gesso::Test::CCallLogEntry entry;
    entry.Name = "Image.RemovePerspectiveDistortion";
    entry.SourceColority = image->GetColority();
    entry.SourceSize = sourceSize;
    entry.ResultSize = regular ? size : sourceSize;
    entry.Params = "P0=" + PointText(corners[0]) + " P1=" + PointText(corners[1]) + " P2=" + PointText(corners[2])
        + " P3=" + PointText(corners[3]) + " ratio=" + DoubleText(ratio) + " target=" + SizeText(target)
        + (regular ? "" : " degenerate");
    entry.ChainGiven = converters != nullptr;
    if (!regular) {
        // The result is the very same image object, not a copy; the cast is there because result
        // holds a non-const pointer.
        result = const_cast<Image::IImage*>(image);
        AppendCallLog(entry);
        return;
    }
    const int colority = image->GetColority();
    // Comes before the buffer is allocated, because distant corners or a large ratio can ask for a
    // huge result.
    CheckImageSize(colority, size.Width, size.Height);
    const CPlane source = ReadPlane(image); // bitonal as ink: black 255
    CPlane out;
    out.Width = size.Width;
    out.Height = size.Height;
    out.Channels = source.Channels;
    out.Data.resize(static_cast<size_t>(size.Width) * size.Height * source.Channels);
    const int c = source.Channels;
    uint8_t fill[3] = {background.Blue, background.Green, background.Red};
    // Colour fills are in blue, green, red order; the other colorities take a single ink value.
    if (colority != Image::C_RGB) {
        fill[0] = background.InkDensity;
    }
    for (int y = 0; y < size.Height; ++y) {
        uint8_t* to = out.Row(y);
        for (int x = 0; x < size.Width; ++x) {
            // The perspective divisor changes from pixel to pixel, so it cannot be moved out of
            // the loop.
            const double w = m[6] * x + m[7] * y + m[8];
            const double sx = (m[0] * x + m[1] * y + m[2]) / w, sy = (m[3] * x + m[4] * y + m[5]) / w;
            // Written as a negated test so that NaN, which 0/0 gives when w is 0, also falls to
            // the background; every comparison with NaN is false.
            if (!(sx >= 0 && sx <= source.Width - 1 && sy >= 0 && sy <= source.Height - 1)) {
                std::copy(fill, fill + c, to + x * c);
                continue;
            }
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            // On the last column or row there is no further neighbour. Clamping repeats the edge
            // pixel, whose extra weight is 0 there anyway.
            const int x1 = std::min(x0 + 1, source.Width - 1), y1 = std::min(y0 + 1, source.Height - 1);
            const double fx = sx - x0, fy = sy - y0;
            for (int ch = 0; ch < c; ++ch) {
                const double top = (1 - fx) * source.Row(y0)[x0 * c + ch] + fx * source.Row(y0)[x1 * c + ch];
                const double bottom = (1 - fx) * source.Row(y1)[x0 * c + ch] + fx * source.Row(y1)[x1 * c + ch];
                // Adding 0.5 before floor rounds to the nearest value: neighbours 10 and 13 at fx
                // 0.25 and fy 0 give 10.75, stored as 11.
                const double v = std::floor((1 - fy) * top + fy * bottom + 0.5);
                to[x * c + ch] = static_cast<uint8_t>(std::min(255.0, std::max(0.0, v)));
            }
        }
    }
    // Interpolation leaves in-between values that a bitonal image cannot hold. A point halfway
    // between white 0 and black 255 gives 127.5, rounds to 128 and becomes black.
    if (colority == Image::C_BW) {
        for (uint8_t& v : out.Data) {
            v = v >= 128 ? 255 : 0;
        }
    }
    LObj::CPtr<LObj::IObject> attached = info->GetAttachedObject();
    LObj::CPtr<Image::IImageInfo> resultInfo(new CImageInfo(size.Width, size.Height, info->GetHorizontalResolution(),
        info->GetVerticalResolution(), info->GetMetadata(), attached.Ptr(), false));
    result = ImageFromPlane(colority, out, resultInfo.Ptr());
    // Logged only once the image exists, so a call that fails on the way leaves no entry.
    AppendCallLog(entry);
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(RemovePerspectiveDistortion, Gesso::CRemovePerspectiveDistortion)
