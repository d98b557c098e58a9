// The benchmark's pages: the tests' scan-like A4 page at 300 dpi, as our gray, RGB and bitonal (clean and
// speckled) images and as the other libraries' copies of them, made once.
#include "benchcommon.h"
#include "support/scanpages.h"

namespace Bench {

namespace {

// The one holder of all the copies. The images are held through counted pointers, while the PIX
// pointers are raw and owned here, so callers of the accessors below only borrow them and must not
// destroy them.
struct CPages {
    LObj::CPtr<Image::IImage> Gray;
    LObj::CPtr<Image::IImage> RGB;
    LObj::CPtr<Image::IImage> BW;
    LObj::CPtr<Image::IImage> Speckled;
    cv::Mat GrayMat;
    cv::Mat RGBMat;
    PIX* GrayPix = nullptr;
    PIX* RGBPix = nullptr;
    PIX* BWPix = nullptr;
    PIX* SpeckledPix = nullptr;
    std::vector<uint8_t> Clear;
    bool Made = false;

    void Make();
    // Clearing Made lets the next call of Pages() build everything again. The matrices are left
    // alone: GrayMat.create and RGBMat.create keep a buffer that already has the asked size and
    // type.
    void Release()
    {
        Gray.Release();
        RGB.Release();
        BW.Release();
        Speckled.Release();
        // pixDestroy also sets the pointer it is given to null, so no stale PIX stays in the
        // struct.
        pixDestroy(&GrayPix);
        pixDestroy(&RGBPix);
        pixDestroy(&BWPix);
        pixDestroy(&SpeckledPix);
        Made = false;
    }
};

// Every accessor goes through here, so whichever is called first pays for making all the pages,
// not just the one it returns.
CPages& Pages()
{
    static CPages pages;
    if (!pages.Made) {
        pages.Made = true;
        pages.Make();
    }
    return pages;
}

// A bitonal page from a mask (1 black), for us and for Leptonica.
LObj::CPtr<Image::IImage> BitonalImage(const std::vector<uint8_t>& mask)
{
    const int w = PageWidth, h = PageHeight;
    const LObj::CPtr<Image::IImage> image = Create<Image::IImageServices>(L"Image.ImageServices")->CreateWritableBWImage(w, h, 300);
    const auto writer = LObj::CPtr<Image::IRLEImageWriter>(dynamic_cast<Image::IRLEImageWriter*>(image->GetWriter().Ptr()));
    for (int y = 0; y < h; ++y) {
        const uint8_t* ink = mask.data() + static_cast<size_t>(y) * w;
        int16_t* out = writer->GetLineBuffer(y);
        // Each row becomes pairs of start and exclusive end: mask 0 1 1 1 0 gives the pair 1, 4. A
        // run touching the right edge ends at w, here 2480, which fits int16_t. A row without ink
        // gets the closing pair alone.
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
        // The end passed here lies past the closing pair, and it must be set while the line is
        // still held.
        writer->SetLineEnd(y, out);
        writer->ReleaseLine(y);
    }
    return image;
}

// pixCreate clears the pixels, so only the black ones need setting. Rows are padded to whole
// 32-bit words (2480 bits take 78 words), hence the step by pixGetWpl.
PIX* BitonalPix(const std::vector<uint8_t>& mask)
{
    PIX* pix = pixCreate(PageWidth, PageHeight, 1);
    for (int y = 0; y < PageHeight; ++y) {
        l_uint32* row = pixGetData(pix) + y * pixGetWpl(pix);
        for (int x = 0; x < PageWidth; ++x) {
            if (mask[static_cast<size_t>(y) * PageWidth + x]) {
                SET_DATA_BIT(row, x);
            }
        }
    }
    return pix;
}

// Fills all copies from one generated page, pixel by pixel, so that differences between the
// libraries' results can't come from their inputs.
void CPages::Make()
{
    const ScanPages::CScanPage page = ScanPages::MakeScanPage(PageWidth, PageHeight, 300, 1);
    const auto services = Create<Image::IImageServices>(L"Image.ImageServices");
    const int w = PageWidth, h = PageHeight;
    Gray = services->CreateWritableGrayImage(w, h, 300);
    RGB = services->CreateWritableRGBImage(w, h, 300);
    const auto grayWriter = LObj::CPtr<Image::IGrayImageWriter>(dynamic_cast<Image::IGrayImageWriter*>(Gray->GetWriter().Ptr()));
    const auto rgbWriter = LObj::CPtr<Image::IRGBImageWriter>(dynamic_cast<Image::IRGBImageWriter*>(RGB->GetWriter().Ptr()));
    GrayMat.create(h, w, CV_8UC1);
    RGBMat.create(h, w, CV_8UC3);
    GrayPix = pixCreate(w, h, 8);
    RGBPix = pixCreate(w, h, 32);
    for (int y = 0; y < h; ++y) {
        const uint8_t* ink = page.Ink.data() + static_cast<size_t>(y) * w;
        const uint8_t* bgr = page.BGR.data() + static_cast<size_t>(y) * w * 3;
        Image::CGrayColor* gray = grayWriter->GetLineBuffer(y);
        Image::CRGBColor* rgb = rgbWriter->GetLineBuffer(y);
        l_uint32* grayRow = pixGetData(GrayPix) + y * pixGetWpl(GrayPix);
        l_uint32* rgbRow = pixGetData(RGBPix) + y * pixGetWpl(RGBPix);
        for (int x = 0; x < w; ++x) {
            const Image::CRGBColor c{ bgr[3 * x], bgr[3 * x + 1], bgr[3 * x + 2] };
            gray[x].Value = ink[x];
            rgb[x] = c;
            // Our gray image holds ink and the other libraries get brightness: ink 40 is stored as
            // 215 here and in GrayPix, so gray results need inverting before they are compared.
            GrayMat.at<uint8_t>(y, x) = static_cast<uint8_t>(255 - ink[x]);
            RGBMat.at<cv::Vec3b>(y, x) = cv::Vec3b(c.Blue, c.Green, c.Red);
            // The macro places the byte by its position within the 32-bit word, which on a
            // little-endian machine differs from plain byte order.
            SET_DATA_BYTE(grayRow, x, 255 - ink[x]);
            l_uint32 pixel = 0;
            // Takes red first, unlike the B, G, R bytes of the source.
            composeRGBPixel(c.Red, c.Green, c.Blue, &pixel);
            rgbRow[x] = pixel;
        }
        grayWriter->ReleaseLine(y);
        rgbWriter->ReleaseLine(y);
    }
    BW = BitonalImage(page.Text);
    BWPix = BitonalPix(page.Text);
    Speckled = BitonalImage(page.Speckled);
    SpeckledPix = BitonalPix(page.Speckled);
    Clear = ScanPages::Clearness(page);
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
const Image::IImage* SpeckledPage() { return Pages().Speckled.Ptr(); }
PIX* SpeckledPix() { return Pages().SpeckledPix; }
const std::vector<uint8_t>& ClearPixels() { return Pages().Clear; }
void MakePages() { Pages(); }
void ReleasePages() { Pages().Release(); }

} // namespace Bench
