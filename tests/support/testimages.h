// Test images: made from ASCII art or byte arrays, read back into plain pixel arrays, and compared with a diff.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <gesso/gesso.h>
#include <loamobj/loamobj.h>

namespace TestSupport {

// Creation by registered name; a name that gives nothing of interface T throws std::runtime_error.
template <class T> LObj::CPtr<T> Create(const wchar_t* name);
LObj::CPtr<Image::IImageServices> Services();

// Bitonal art: one string per row, '#' black and '.' white (also 'X'/'1' black, ' '/'0' white); rows of one length.
typedef std::vector<std::string> CArt;

// Writable images. Gray bytes are ink densities, RGB bytes are B, G, R per pixel, row after row.
LObj::CPtr<Image::IImage> MakeBWImage(const CArt& art, int resolution = 300);
LObj::CPtr<Image::IImage> MakeGrayImage(int width, int height, const std::vector<uint8_t>& inks, int resolution = 300,
    int rowAlignment = 4);
LObj::CPtr<Image::IImage> MakeRGBImage(int width, int height, const std::vector<uint8_t>& bgr, int resolution = 300,
    int rowAlignment = 4);
// Gray from art: each character's ink from the table "chars[i] -> inks[i]" (default ".:+#" -> 0, 85, 170, 255).
LObj::CPtr<Image::IImage> MakeGrayImageFromArt(const CArt& art, const std::string& chars = ".:+#",
    const std::vector<uint8_t>& inks = {0, 85, 170, 255});
// Deterministic pseudo-random pixels (crt_rand with the given seed); bitonal ones about half black in runs.
LObj::CPtr<Image::IImage> MakeRandomImage(int colority, int width, int height, unsigned seed);

// A lazy image of the source's colority, size and info whose fetcher copies the source's rows in strips of
// stripRows rows (0: the usual max(1, 260000 / row bytes)). stats, when given, counts the fetcher's work.
struct CFetcherStats {
    int Calls = 0;
    std::vector<int> RowsAsked; // the row of every Fetch, in call order
};
LObj::CPtr<Image::IImage> MakeLazyCopy(const Image::IImage* source, int stripRows = 0, CFetcherStats* stats = nullptr);
LObj::CPtr<Image::IImage> MakeLazyBWImage(const CArt& art, int stripRows = 0, CFetcherStats* stats = nullptr);
int UsualStripRows(int colority, int width);
// A lazy image over one of the module's fetchers (gray, RGB or bitonal), with the fetcher's own result info.
template <class TFetcher> LObj::CPtr<Image::IImage> LazyImageOf(const LObj::CPtr<TFetcher>& fetcher);
// Takes row y of an image through its reader and gives it back: a lazy image makes the strip holding it.
void TouchRow(const Image::IImage* image, int y);

// An image's pixels in one array: bitonal 1 = black, 0 = white; gray ink; RGB B, G, R. Rows are read in order.
struct CPixels {
    int Colority = -1;
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Data;
    int Channels() const { return Colority == Image::C_RGB ? 3 : 1; }
    uint8_t At(int x, int y, int channel = 0) const { return Data[(static_cast<size_t>(y) * Width + x) * Channels() + channel]; }
    uint8_t& At(int x, int y, int channel = 0) { return Data[(static_cast<size_t>(y) * Width + x) * Channels() + channel]; }
};
CPixels ReadPixels(const Image::IImage* image);
// The same, the rows read from the last to the first, so that a lazy image makes its strips in reverse order.
CPixels ReadPixelsBackwards(const Image::IImage* image);
// The same, the rows read in the order given (every row once).
CPixels ReadPixelsInOrder(const Image::IImage* image, const std::vector<int>& rows);
CPixels MakePixels(int colority, int width, int height, uint8_t fill = 0);
CPixels PixelsFromArt(const CArt& art); // bitonal
CArt ArtFromPixels(const CPixels& pixels); // bitonal: '#' and '.'; gray and RGB: ink in ".:+#" quarters
// A gray image as rows of ints ([y][x]), for references that compute in whole numbers.
typedef std::vector<std::vector<int>> CPlane;
CPlane PlaneOf(const Image::IImage* image);
// A writable image holding the pixels (resolution 300).
LObj::CPtr<Image::IImage> ImageFromPixels(const CPixels& pixels);

// Pixel-by-pixel comparison; on failure the text names the sizes, the number of differing pixels, the first ones,
// and for small images both pictures. Use with EXPECT_TRUE or the macros below.
::testing::AssertionResult SamePixels(const CPixels& actual, const CPixels& expected);
::testing::AssertionResult SameImage(const Image::IImage* actual, const Image::IImage* expected);
::testing::AssertionResult ImageEqualsArt(const Image::IImage* actual, const CArt& expected);
#define EXPECT_SAME_IMAGE(actual, expected) EXPECT_TRUE(::TestSupport::SameImage((actual), (expected)))
#define EXPECT_SAME_PIXELS(actual, expected) EXPECT_TRUE(::TestSupport::SamePixels((actual), (expected)))
#define EXPECT_IMAGE_ART(actual, ...) EXPECT_TRUE(::TestSupport::ImageEqualsArt((actual), ::TestSupport::CArt(__VA_ARGS__)))

// Bitonal lines (int16 pairs [start, end) ended by 32767, -1) and pixels (1 = black).
std::vector<uint8_t> ExpandLine(const int16_t* line, int width); // runs beyond the width are cut
std::vector<int16_t> EncodeLine(const uint8_t* pixels, int width);
std::vector<int16_t> EncodeLine(const std::string& art);
std::string LineText(const int16_t* line); // "[0,3) [5,7)", "" for an empty line
int LineWords(const int16_t* line);        // 4-byte words, terminator included

// Regions from art ('#' inside), placed with the art's top-left at origin; and back as a mask of a rectangle.
LObj::CPtr<Image::IRegion> MakeRegion(const CArt& art, const LObj::CPoint& origin = LObj::CPoint());
LObj::CPtr<Image::IRegion> MakeRectRegion(const LObj::CRect& rect);
CArt RegionArt(const Image::IRegion* region, const LObj::CRect& frame);

// Metadata entries.
LObj::CPtr<Image::IMetadataEntry> MakeInt64Entry(int64_t value);
LObj::CPtr<Image::IMetadataEntry> MakeStringEntry(const std::wstring& value);

template <class T> LObj::CPtr<T> Create(const wchar_t* name)
{
    LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
    T* typed = dynamic_cast<T*>(object.Ptr());
    if (typed == nullptr) {
        throw std::runtime_error("no object of the expected interface registered as " + LObj::CUnicodeString(name).ToUtf8());
    }
    return LObj::CPtr<T>(typed);
}

template <class TFetcher> LObj::CPtr<Image::IImage> LazyImageOf(const LObj::CPtr<TFetcher>& fetcher)
{
    LObj::IObject* object = fetcher.Ptr();
    const Image::IImageInfo* info = fetcher->GetResultImageInfo();
    if (auto* gray = dynamic_cast<Image::IGrayImageFetcher*>(object)) {
        return Services()->CreateGrayImage(info, gray);
    }
    if (auto* rgb = dynamic_cast<Image::IRGBImageFetcher*>(object)) {
        return Services()->CreateRGBImage(info, rgb);
    }
    return Services()->CreateBWImage(info, dynamic_cast<Image::IRLEImageFetcher*>(object));
}

} // namespace TestSupport
