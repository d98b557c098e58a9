// Dewarping on the A4 pages: the straightening through a curved page's node grid beside cv::remap of the same
// positions (fixed-point maps made outside the timing), and the whole transformer on scripted page lines, its
// time split into the fit, the grid and the straightening.
#include <algorithm>
#include <cstdlib>
#include <gesso/test_hooks.h>
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "math/levenbergmarquardtalgorithm.h"
#include "page/dewarplossfunction.h"
#include "page/dewarptransformer.h"
#include "page/gridstraightener.h"

namespace {

using Bench::CBytes;

const Image::CFixedSizeVector& CurvedParameters()
{
    static const Image::CFixedSizeVector p{ 0.05, -0.03, 0.01, 0.0, 1e-4, 0.0, 0.0 };
    return p;
}

Image::CDewarpModel CurvedModel()
{
    Image::CDewarpModel model;
    model.Focal = 1000.0;
    Image::SetDewarpModelParameters(model, CurvedParameters());
    return model;
}

const Image::CDewarpNodeGrid& Grid()
{
    static const Image::CDewarpNodeGrid grid = [] {
        Image::CDewarpModel model = CurvedModel();
        Image::CDewarpNodeGrid g;
        const int shifts[2] = { 8, 8 };
        Image::BuildDewarpNodeGrid(LObj::CRect(0, 0, Bench::PageWidth, Bench::PageHeight), model, shifts, g);
        return g;
    }();
    return grid;
}

LObj::CPtr<Image::IImage> OurStraightening(const Image::IImage* page)
{
    Image::CGridStraightener state;
    LObj::CPtr<Image::IImage> result;
    Image::StraightenImageByGrid(state, result, page, Grid());
    return result;
}

// The straightening's source position of every result pixel, in OpenCV's convention (pixel centres at whole
// numbers), and whether it lies two pixels or more inside the page.
struct CMaps {
    cv::Mat X, Y, Fixed, Fraction;
    std::vector<uint8_t> Inside;
    int Width = 0, Height = 0;
};

const CMaps& Maps()
{
    static const CMaps maps = [] {
        CMaps m;
        const Image::CDewarpNodeGrid& g = Grid();
        const int S = 256;
        m.Width = (g.ColumnCount - 1) * S - g.LeftMargin - g.RightMargin;
        m.Height = (g.RowCount - 1) * S - g.TopMargin - g.BottomMargin;
        m.X.create(m.Height, m.Width, CV_32FC1);
        m.Y.create(m.Height, m.Width, CV_32FC1);
        m.Inside.assign(static_cast<size_t>(m.Width) * m.Height, 0);
        for (int y = 0; y < m.Height; ++y) {
            const int r = (y + g.TopMargin) / S, fy = (y + g.TopMargin) % S;
            for (int x = 0; x < m.Width; ++x) {
                const int c = (x + g.LeftMargin) / S, fx = (x + g.LeftMargin) % S;
                const Image::CDewarpGridNode &a = g.Rows[r][c], &b = g.Rows[r][c + 1], &cc = g.Rows[r + 1][c],
                                             &d = g.Rows[r + 1][c + 1];
                const int64_t w00 = (S - fy) * (S - fx), w01 = (S - fy) * fx, w10 = fy * (S - fx), w11 = fy * fx;
                const int sx = static_cast<int>((a.x * w00 + b.x * w01 + cc.x * w10 + d.x * w11) >> 16);
                const int sy = static_cast<int>((a.y * w00 + b.y * w01 + cc.y * w10 + d.y * w11) >> 16);
                const float fxs = sx / 256.0f - 0.5f, fys = sy / 256.0f - 0.5f;
                m.X.at<float>(y, x) = fxs;
                m.Y.at<float>(y, x) = fys;
                m.Inside[static_cast<size_t>(y) * m.Width + x]
                    = fxs >= 2 && fys >= 2 && fxs <= Bench::PageWidth - 3 && fys <= Bench::PageHeight - 3;
            }
        }
        cv::convertMaps(m.X, m.Y, m.Fixed, m.Fraction, CV_16SC2);
        return m;
    }();
    return maps;
}

cv::Mat OpenCVRemap(const cv::Mat& page)
{
    cv::Mat out;
    cv::remap(page, out, Maps().Fixed, Maps().Fraction, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(128));
    return out;
}

// Both interpolate bilinearly, ours with 8-bit weights truncated, OpenCV's with 5-bit fractions rounded. Our four
// weights may sum to 253 and the value is truncated, so on bright paper ours lies up to 3 levels below.
std::string Agreement(const CBytes& ours, const CBytes& theirs, int channels)
{
    const CMaps& m = Maps();
    size_t count = 0, far = 0;
    for (size_t i = 0; i < m.Inside.size(); ++i) {
        if (!m.Inside[i]) {
            continue;
        }
        for (int k = 0; k < channels; ++k) {
            far += std::abs(ours[i * channels + k] - theirs[i * channels + k]) > 3 ? 1 : 0;
            ++count;
        }
    }
    if (count == 0 || far * 1000 > count) {
        return std::to_string(far) + " of " + std::to_string(count) + " bytes differ by more than 3";
    }
    return "";
}

Bench::CComparison Straightening(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(), bool gray)
{
    return Bench::CComparison(operation)
        .Ours([page] { OurStraightening(page()); }, "tessel-routine")
        .Theirs("opencv", [mat] { OpenCVRemap(mat()); })
        .Check([page, mat, gray] {
            const CBytes ours = Bench::Bytes(OurStraightening(page()).Ptr());
            return Agreement(gray ? Bench::Inverted(ours) : ours, Bench::Bytes(OpenCVRemap(mat())), gray ? 1 : 3);
        });
}

// Text lines and two block edges of the curved page, projected into the image as the generator would trace them.
void ScriptLines()
{
    Image::CDewarpModel model = CurvedModel();
    std::vector<LObj::CArray<LObj::CPoint>> lines[2];
    const double halfWidth = Bench::PageWidth / 2 - 200, halfHeight = Bench::PageHeight / 2 - 200;
    for (int kind = 0; kind < 2; ++kind) {
        const int count = kind == 1 ? 40 : 2;
        for (int l = 0; l < count; ++l) {
            LObj::CArray<LObj::CPoint> line;
            for (int j = 0; j <= 12; ++j) {
                Image::CDewarpLinePoint p;
                const double along = -1 + j / 6.0, across = -1 + 2.0 * l / (count - 1);
                p.X = kind == 1 ? along * halfWidth : across * halfWidth;
                p.Y = kind == 1 ? across * halfHeight : along * halfHeight;
                p.Z = model.Surface.Profile.Evaluate(p.X);
                Image::ProjectDewarpPoint(p, model);
                line.Add(LObj::CPoint(static_cast<int>(p.x + Bench::PageWidth / 2), static_cast<int>(p.y + Bench::PageHeight / 2)));
            }
            lines[kind].push_back(line);
        }
    }
    Gesso::Test::SetSheetCropHypotheses(true, lines[1]);
    Gesso::Test::SetSheetCropHypotheses(false, lines[0]);
}

void Fit()
{
    static const std::vector<Image::CDewarpLineSet> sets = [] {
        Image::CDewarpModel model = CurvedModel();
        std::vector<Image::CDewarpLineSet> s(2);
        const double halfWidth = Bench::PageWidth / 2 - 200, halfHeight = Bench::PageHeight / 2 - 200;
        for (int kind = 0; kind < 2; ++kind) {
            const int count = kind == 1 ? 40 : 2;
            for (int l = 0; l < count; ++l) {
                Image::CDewarpPolyline polyline;
                for (int j = 0; j <= 12; ++j) {
                    Image::CDewarpLinePoint p;
                    const double along = -1 + j / 6.0, across = -1 + 2.0 * l / (count - 1);
                    p.X = kind == 1 ? along * halfWidth : across * halfWidth;
                    p.Y = kind == 1 ? across * halfHeight : along * halfHeight;
                    p.Z = model.Surface.Profile.Evaluate(p.X);
                    Image::ProjectDewarpPoint(p, model);
                    polyline.Add(LObj::CPoint(static_cast<int>(p.x + Bench::PageWidth / 2), static_cast<int>(p.y + Bench::PageHeight / 2)));
                }
                Image::ResampleDewarpPolyline(polyline, Bench::PageWidth, Bench::PageHeight);
                Image::CDewarpLine line;
                for (const LObj::CPoint& q : polyline) {
                    Image::CDewarpLinePoint p;
                    p.x = q.x - Bench::PageWidth / 2;
                    p.y = q.y - Bench::PageHeight / 2;
                    line.Add(p);
                }
                s[kind].Add(line);
            }
        }
        return s;
    }();
    Image::CDewarpLineSet a = sets[0], b = sets[1];
    Image::CDewarpModel initial;
    initial.Focal = 1000.0;
    const LObj::CPtr<Image::ILMFunction> loss(new Image::CDewarpLossFunction(a, b, initial));
    Image::CFixedSizeVector p;
    Image::LevenbergMarquardtSolve(loss, p);
}

void WholeDewarp()
{
    static const bool scripted = (ScriptLines(), true);
    (void)scripted;
    Bench::ReadEveryRow(Bench::RunByName(L"Image.DewarpTransformer", Bench::GrayPage(), nullptr).Ptr());
}

void BuildGrid()
{
    Image::CDewarpModel model = CurvedModel();
    Image::CDewarpNodeGrid g;
    const int shifts[2] = { 8, 8 };
    Image::BuildDewarpNodeGrid(LObj::CRect(0, 0, Bench::PageWidth, Bench::PageHeight), model, shifts, g);
}

const bool registered = Bench::Add(Straightening("gray_dewarp_straighten", Bench::GrayPage, Bench::GrayMat, true))
    && Bench::Add(Straightening("rgb_dewarp_straighten", Bench::RGBPage, Bench::RGBMat, false))
    && Bench::Add(Bench::CComparison("gray_dewarp_whole")
                      .Ours(Fit, "tessel-fit")
                      .Ours(BuildGrid, "tessel-grid")
                      .Ours([] { OurStraightening(Bench::GrayPage()); }, "tessel-straighten")
                      .Ours(WholeDewarp, "tessel")
                      .Requires(L"Image.DewarpTransformer"));

} // namespace
