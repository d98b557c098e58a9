// The benchmark's pages: one text-like A4 page at 300 dpi, as our gray, RGB and bitonal images and as the
// other libraries' copies of them, made once.
#include "benchcommon.h"
#include <algorithm>
#include <crt/crt.h>

namespace Bench {

namespace {

// A text-like page: lines of words of simple glyphs (stems, bowls, bars) in the usual 12 pt sizes at 300 dpi.
class CTextPage {
public:
    CTextPage() : mask(static_cast<size_t>(PageWidth) * PageHeight, 0) { Draw(); }
    const std::vector<uint8_t>& Mask() const { return mask; }

private:
    void Fill(int x0, int y0, int x1, int y1)
    {
        for (int y = std::max(0, y0); y < std::min(PageHeight, y1); ++y) {
            std::fill(mask.begin() + static_cast<size_t>(y) * PageWidth + std::max(0, x0),
                mask.begin() + static_cast<size_t>(y) * PageWidth + std::min(PageWidth, x1), 1);
        }
    }
    // An elliptic ring inside the box, optionally open on the right (as in 'c' and 'e').
    void Ring(int x0, int y0, int x1, int y1, bool open)
    {
        const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
        const double rx = (x1 - x0) / 2.0, ry = (y1 - y0) / 2.0;
        const double ix = rx - Stroke, iy = ry - Stroke;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const bool outside = dx * dx / (rx * rx) + dy * dy / (ry * ry) > 1.0;
                const bool hole = ix > 0 && iy > 0 && dx * dx / (ix * ix) + dy * dy / (iy * iy) < 1.0;
                if (!outside && !hole && !(open && dx > rx / 3 && dy < 0 && dy > -ry / 2)) {
                    mask[static_cast<size_t>(y) * PageWidth + x] = 1;
                }
            }
        }
    }
    void Glyph(int x, int baseline, int width)
    {
        const int top = baseline - XHeight;
        switch (crt_rand() % 7) {
        case 0: Ring(x, top, x + width, baseline, false); break;                                    // o
        case 1: Ring(x, top, x + width, baseline, true); Fill(x, top + XHeight / 2, x + width, top + XHeight / 2 + 3); break; // e
        case 2: Fill(x, baseline - XHeight - Ascender, x + Stroke, baseline); break;                // l
        case 3:                                                                                    // n
            Fill(x, top, x + Stroke, baseline);
            Fill(x + width - Stroke, top + 3, x + width, baseline);
            Fill(x, top, x + width - 2, top + Stroke);
            break;
        case 4: Ring(x, top, x + width, baseline, false); Fill(x + width - Stroke, top - Ascender, x + width, baseline); break; // d
        case 5: Ring(x, top, x + width, baseline, false); Fill(x, top, x + Stroke, baseline + Descender); break; // p
        default: Fill(x + width / 2 - 2, top, x + width / 2 + 2, baseline); Fill(x + width / 2 - 2, top - 12, x + width / 2 + 2, top - 7); break; // i
        }
    }
    void Draw()
    {
        crt_srand(300);
        const int left = 250, right = PageWidth - 250;
        int line = 0;
        for (int baseline = 340; baseline < PageHeight - 300; baseline += LinePitch, ++line) {
            if (line % 14 == 13) {
                continue; // paragraph break
            }
            const int end = line % 14 == 12 ? left + (right - left) * (3 + crt_rand() % 5) / 8 : right;
            int x = left + (line % 14 == 0 ? 60 : 0);
            while (x < end - 40) {
                const int glyphs = 2 + crt_rand() % 9;
                for (int g = 0; g < glyphs && x < end - 30; ++g) {
                    const int width = 14 + crt_rand() % 12;
                    Glyph(x, baseline, width);
                    x += width + 4;
                }
                x += 22;
            }
        }
    }

    static const int Stroke = 4;
    static const int XHeight = 26;
    static const int Ascender = 14;
    static const int Descender = 12;
    static const int LinePitch = 58;
    std::vector<uint8_t> mask;
};

struct CPages {
    LObj::CPtr<Image::IImage> Gray;
    LObj::CPtr<Image::IImage> RGB;
    LObj::CPtr<Image::IImage> BW;
    cv::Mat GrayMat;
    cv::Mat RGBMat;
    PIX* GrayPix = nullptr;
    PIX* RGBPix = nullptr;
    PIX* BWPix = nullptr;
    bool Made = false;

    void Make();
    void Release()
    {
        Gray.Release();
        RGB.Release();
        BW.Release();
        pixDestroy(&GrayPix);
        pixDestroy(&RGBPix);
        pixDestroy(&BWPix);
        Made = false;
    }
};

CPages& Pages()
{
    static CPages pages;
    if (!pages.Made) {
        pages.Made = true;
        pages.Make();
    }
    return pages;
}

void CPages::Make()
{
    const CTextPage text;
    const std::vector<uint8_t>& mask = text.Mask();
    const auto services = Create<Image::IImageServices>(L"Image.ImageServices");
    const int w = PageWidth, h = PageHeight;
    Gray = services->CreateWritableGrayImage(w, h, 300);
    RGB = services->CreateWritableRGBImage(w, h, 300);
    BW = services->CreateWritableBWImage(w, h, 300);
    const auto grayWriter = LObj::CPtr<Image::IGrayImageWriter>(dynamic_cast<Image::IGrayImageWriter*>(Gray->GetWriter().Ptr()));
    const auto rgbWriter = LObj::CPtr<Image::IRGBImageWriter>(dynamic_cast<Image::IRGBImageWriter*>(RGB->GetWriter().Ptr()));
    const auto bwWriter = LObj::CPtr<Image::IRLEImageWriter>(dynamic_cast<Image::IRLEImageWriter*>(BW->GetWriter().Ptr()));
    GrayMat.create(h, w, CV_8UC1);
    RGBMat.create(h, w, CV_8UC3);
    GrayPix = pixCreate(w, h, 8);
    RGBPix = pixCreate(w, h, 32);
    BWPix = pixCreate(w, h, 1);
    crt_srand(1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* ink = mask.data() + static_cast<size_t>(y) * w;
        Image::CGrayColor* gray = grayWriter->GetLineBuffer(y);
        Image::CRGBColor* rgb = rgbWriter->GetLineBuffer(y);
        int16_t* line = bwWriter->GetLineBuffer(y);
        l_uint32* grayRow = pixGetData(GrayPix) + y * pixGetWpl(GrayPix);
        l_uint32* rgbRow = pixGetData(RGBPix) + y * pixGetWpl(RGBPix);
        l_uint32* bwRow = pixGetData(BWPix) + y * pixGetWpl(BWPix);
        for (int x = 0; x < w; ++x) {
            const int noise = crt_rand();
            // Paper: light with a little noise; ink: dark blue, not quite black.
            const uint8_t g = ink[x] ? static_cast<uint8_t>(195 + noise % 61) : static_cast<uint8_t>(noise % 24);
            const Image::CRGBColor c = ink[x]
                ? Image::CRGBColor{ static_cast<uint8_t>(80 + noise % 30), static_cast<uint8_t>(40 + noise % 25), static_cast<uint8_t>(25 + noise % 20) }
                : Image::CRGBColor{ static_cast<uint8_t>(228 + noise % 20), static_cast<uint8_t>(236 + noise % 16), static_cast<uint8_t>(242 + noise % 13) };
            gray[x].Value = g;
            rgb[x] = c;
            GrayMat.at<uint8_t>(y, x) = static_cast<uint8_t>(255 - g);
            RGBMat.at<cv::Vec3b>(y, x) = cv::Vec3b(c.Blue, c.Green, c.Red);
            SET_DATA_BYTE(grayRow, x, 255 - g);
            l_uint32 pixel = 0;
            composeRGBPixel(c.Red, c.Green, c.Blue, &pixel);
            rgbRow[x] = pixel;
            if (ink[x]) {
                SET_DATA_BIT(bwRow, x);
            }
        }
        int16_t* out = line;
        for (int x = 0; x < w;) {
            if (!ink[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && ink[x]) {
                ++x;
            }
            *out++ = static_cast<int16_t>(start);
            *out++ = static_cast<int16_t>(x);
        }
        *out++ = Image::RLE_END;
        *out++ = -1;
        bwWriter->SetLineEnd(y, out);
        grayWriter->ReleaseLine(y);
        rgbWriter->ReleaseLine(y);
        bwWriter->ReleaseLine(y);
    }
}

} // namespace

const Image::IImage* GrayPage() { return Pages().Gray.Ptr(); }
const Image::IImage* RGBPage() { return Pages().RGB.Ptr(); }
const Image::IImage* BWPage() { return Pages().BW.Ptr(); }
const cv::Mat& GrayMat() { return Pages().GrayMat; }
const cv::Mat& RGBMat() { return Pages().RGBMat; }
PIX* GrayPix() { return Pages().GrayPix; }
PIX* RGBPix() { return Pages().RGBPix; }
PIX* BWPix() { return Pages().BWPix; }
void MakePages() { Pages(); }
void ReleasePages() { Pages().Release(); }

} // namespace Bench
