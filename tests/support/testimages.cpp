// Test images from art and bytes, lazy copies served in strips, pixel arrays and their comparison.
#include "testimages.h"
#include <algorithm>
#include <cstring>
#include <sstream>
#include <crt/crt.h>

namespace TestSupport {

namespace {

bool IsBlackChar(char c) { return c == '#' || c == 'X' || c == '1'; }

void CheckArt(const CArt& art)
{
    for (const std::string& row : art) {
        if (row.size() != art[0].size()) {
            throw std::runtime_error("art rows differ in length");
        }
    }
}

template <class TReader> TReader* ReaderOf(const LObj::CPtr<LObj::IObject>& object)
{
    TReader* reader = dynamic_cast<TReader*>(object.Ptr());
    if (reader == nullptr) {
        throw std::runtime_error("image gives no reader of its colority");
    }
    return reader;
}

template <class TWriter> TWriter* WriterOf(const LObj::CPtr<LObj::IObject>& object)
{
    TWriter* writer = dynamic_cast<TWriter*>(object.Ptr());
    if (writer == nullptr) {
        throw std::runtime_error("image gives no writer of its colority");
    }
    return writer;
}

// One row from the source's reader into the writer: gray and RGB bytes, or the line with its end.
void CopyRow(Image::IGrayImageReader* reader, Image::IGrayImageWriter* writer, int y, size_t width)
{
    std::memcpy(writer->GetLineBuffer(y), reader->GetLine(y), width);
}

void CopyRow(Image::IRGBImageReader* reader, Image::IRGBImageWriter* writer, int y, size_t width)
{
    std::memcpy(writer->GetLineBuffer(y), reader->GetLine(y), 3 * width);
}

void CopyRow(Image::IRLEImageReader* reader, Image::IRLEImageWriter* writer, int y, size_t)
{
    const int16_t* line = reader->GetLine(y);
    const int words = LineWords(line);
    int16_t* buffer = writer->GetLineBufferOfSize(y, words);
    std::memcpy(buffer, line, static_cast<size_t>(words) * 2 * sizeof(int16_t));
    writer->SetLineEnd(y, buffer + 2 * words);
}

// Serves the source's rows in strips.
template <class TFetcher, class TReader, class TWriter> class CCopyFetcher final : public TFetcher {
public:
    CCopyFetcher(const Image::IImage* source, int strip, CFetcherStats* stats)
        : source(const_cast<Image::IImage*>(source)), strip(strip), stats(stats)
    {
        LObj::CPtr<Image::IImageInfo> info = source->GetImageInfo();
        width = static_cast<size_t>(info->GetWidth());
        height = info->GetHeight();
    }
    void Fetch(int row, TWriter* writer) override
    {
        if (stats != nullptr) {
            ++stats->Calls;
            stats->RowsAsked.push_back(row);
        }
        LObj::CPtr<LObj::IObject> object = source->GetReader();
        TReader* reader = ReaderOf<TReader>(object);
        const int first = row / strip * strip;
        const int last = std::min(height, first + strip);
        for (int y = first; y < last; ++y) {
            CopyRow(reader, writer, y, width);
            reader->ReleaseLine(y);
            writer->ReleaseLine(y);
        }
    }

private:
    LObj::CPtr<Image::IImage> source;
    int strip;
    CFetcherStats* stats;
    size_t width = 0;
    int height = 0;
};

typedef CCopyFetcher<Image::IGrayImageFetcher, Image::IGrayImageReader, Image::IGrayImageWriter> CGrayCopyFetcher;
typedef CCopyFetcher<Image::IRGBImageFetcher, Image::IRGBImageReader, Image::IRGBImageWriter> CRGBCopyFetcher;
typedef CCopyFetcher<Image::IRLEImageFetcher, Image::IRLEImageReader, Image::IRLEImageWriter> CLineCopyFetcher;

} // namespace

LObj::CPtr<Image::IImageServices> Services() { return Create<Image::IImageServices>(L"Image.ImageServices"); }

// A writable bitonal image whose row y is the line lineOf(y) gives.
template <class TLineOf>
static LObj::CPtr<Image::IImage> WriteBWImage(int width, int height, int resolution, const TLineOf& lineOf)
{
    LObj::CPtr<Image::IImage> image = Services()->CreateWritableBWImage(width, height, resolution);
    LObj::CPtr<LObj::IObject> object = image->GetWriter();
    Image::IRLEImageWriter* writer = WriterOf<Image::IRLEImageWriter>(object);
    for (int y = 0; y < height; ++y) {
        const std::vector<int16_t> line = lineOf(y);
        int16_t* buffer = writer->GetLineBufferOfSize(y, static_cast<int>(line.size() / 2));
        std::copy(line.begin(), line.end(), buffer);
        writer->ReleaseLine(y);
    }
    return image;
}

LObj::CPtr<Image::IImage> MakeBWImage(const CArt& art, int resolution)
{
    CheckArt(art);
    const int width = art.empty() ? 0 : static_cast<int>(art[0].size());
    return WriteBWImage(width, static_cast<int>(art.size()), resolution,
        [&](int y) { return EncodeLine(art[static_cast<size_t>(y)]); });
}

template <class TWriter, class TPixel>
static void WriteRows(Image::IImage* image, int width, int height, int channels, const std::vector<uint8_t>& bytes)
{
    if (bytes.size() != static_cast<size_t>(width) * height * channels) {
        throw std::runtime_error("pixel bytes do not match the size");
    }
    LObj::CPtr<LObj::IObject> object = image->GetWriter();
    TWriter* writer = WriterOf<TWriter>(object);
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    for (int y = 0; y < height; ++y) {
        auto* buffer = writer->GetLineBuffer(y);
        if (rowBytes != 0) { // an empty vector may hold no storage at all
            std::memcpy(buffer, bytes.data() + y * rowBytes, rowBytes);
        }
        writer->ReleaseLine(y);
    }
}

LObj::CPtr<Image::IImage> MakeGrayImage(int width, int height, const std::vector<uint8_t>& inks, int resolution,
    int rowAlignment)
{
    LObj::CPtr<Image::IImage> image = Services()->CreateWritableGrayImage(width, height, resolution, rowAlignment);
    WriteRows<Image::IGrayImageWriter, Image::CGrayColor>(image.Ptr(), width, height, 1, inks);
    return image;
}

LObj::CPtr<Image::IImage> MakeRGBImage(int width, int height, const std::vector<uint8_t>& bgr, int resolution,
    int rowAlignment)
{
    LObj::CPtr<Image::IImage> image = Services()->CreateWritableRGBImage(width, height, resolution, rowAlignment);
    WriteRows<Image::IRGBImageWriter, Image::CRGBColor>(image.Ptr(), width, height, 3, bgr);
    return image;
}

LObj::CPtr<Image::IImage> MakeGrayImageFromArt(const CArt& art, const std::string& chars, const std::vector<uint8_t>& inks)
{
    CheckArt(art);
    std::vector<uint8_t> bytes;
    for (const std::string& row : art) {
        for (char c : row) {
            const size_t k = chars.find(c);
            if (k == std::string::npos || k >= inks.size()) {
                throw std::runtime_error(std::string("no ink for art character ") + c);
            }
            bytes.push_back(inks[k]);
        }
    }
    const int width = art.empty() ? 0 : static_cast<int>(art[0].size());
    return MakeGrayImage(width, static_cast<int>(art.size()), bytes);
}

LObj::CPtr<Image::IImage> MakeRandomImage(int colority, int width, int height, unsigned seed)
{
    crt_srand(seed);
    CPixels pixels = MakePixels(colority, width, height);
    if (colority == Image::C_BW) {
        // Runs of a few pixels, so that lines hold many runs of all lengths.
        uint8_t colour = 0;
        int left = 0;
        for (uint8_t& p : pixels.Data) {
            if (left-- <= 0) {
                colour ^= 1;
                left = crt_rand() % 7;
            }
            p = colour;
        }
    } else {
        for (uint8_t& p : pixels.Data) {
            p = static_cast<uint8_t>(crt_rand() >> 4);
        }
    }
    return ImageFromPixels(pixels);
}

int UsualStripRows(int colority, int width)
{
    const int rowBytes = colority == Image::C_Gray ? width
        : colority == Image::C_RGB                  ? 3 * width
                                                    : 4 * ((width + 3) / 2);
    return std::max(1, 260000 / std::max(1, rowBytes));
}

LObj::CPtr<Image::IImage> MakeLazyCopy(const Image::IImage* source, int stripRows, CFetcherStats* stats)
{
    LObj::CPtr<Image::IImageInfo> info = source->GetImageInfo();
    const int colority = source->GetColority();
    const int strip = stripRows > 0 ? stripRows : UsualStripRows(colority, info->GetWidth());
    LObj::CPtr<Image::IImageServices> services = Services();
    if (colority == Image::C_Gray) {
        LObj::CPtr<Image::IGrayImageFetcher> fetcher(new CGrayCopyFetcher(source, strip, stats));
        return services->CreateGrayImage(info.Ptr(), fetcher.Ptr());
    }
    if (colority == Image::C_RGB) {
        LObj::CPtr<Image::IRGBImageFetcher> fetcher(new CRGBCopyFetcher(source, strip, stats));
        return services->CreateRGBImage(info.Ptr(), fetcher.Ptr());
    }
    LObj::CPtr<Image::IRLEImageFetcher> fetcher(new CLineCopyFetcher(source, strip, stats));
    return services->CreateBWImage(info.Ptr(), fetcher.Ptr());
}

LObj::CPtr<Image::IImage> MakeLazyBWImage(const CArt& art, int stripRows, CFetcherStats* stats)
{
    return MakeLazyCopy(MakeBWImage(art).Ptr(), stripRows, stats);
}

CPixels MakePixels(int colority, int width, int height, uint8_t fill)
{
    CPixels pixels;
    pixels.Colority = colority;
    pixels.Width = width;
    pixels.Height = height;
    pixels.Data.assign(static_cast<size_t>(width) * height * pixels.Channels(), fill);
    return pixels;
}

CPlane PlaneOf(const Image::IImage* image)
{
    const CPixels p = ReadPixels(image);
    CPlane plane(p.Height, std::vector<int>(p.Width));
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            plane[y][x] = p.At(x, y);
        }
    }
    return plane;
}

namespace {

// Row y of the image, through the reader object, into the pixel array.
void ReadRow(const LObj::CPtr<LObj::IObject>& object, CPixels& pixels, int y)
{
    const size_t rowBytes = static_cast<size_t>(pixels.Width) * pixels.Channels();
    uint8_t* out = pixels.Data.data() + y * rowBytes;
    if (pixels.Colority == Image::C_BW) {
        Image::IRLEImageReader* reader = ReaderOf<Image::IRLEImageReader>(object);
        const std::vector<uint8_t> row = ExpandLine(reader->GetLine(y), pixels.Width);
        std::copy(row.begin(), row.end(), out);
        reader->ReleaseLine(y);
    } else if (pixels.Colority == Image::C_Gray) {
        Image::IGrayImageReader* reader = ReaderOf<Image::IGrayImageReader>(object);
        std::memcpy(out, reader->GetLine(y), rowBytes);
        reader->ReleaseLine(y);
    } else {
        Image::IRGBImageReader* reader = ReaderOf<Image::IRGBImageReader>(object);
        std::memcpy(out, reader->GetLine(y), rowBytes);
        reader->ReleaseLine(y);
    }
}

std::vector<int> RowsInOrder(const Image::IImage* image, bool backwards)
{
    std::vector<int> rows(static_cast<size_t>(image->GetImageInfo()->GetHeight()));
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<int>(backwards ? rows.size() - 1 - i : i);
    }
    return rows;
}

} // namespace

CPixels ReadPixelsInOrder(const Image::IImage* image, const std::vector<int>& rows)
{
    LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    CPixels pixels = MakePixels(image->GetColority(), info->GetWidth(), info->GetHeight());
    LObj::CPtr<LObj::IObject> object = image->GetReader();
    if (pixels.Width == 0) {
        return pixels; // nothing to copy, and no storage to copy into
    }
    for (int y : rows) {
        ReadRow(object, pixels, y);
    }
    return pixels;
}

CPixels ReadPixels(const Image::IImage* image) { return ReadPixelsInOrder(image, RowsInOrder(image, false)); }

CPixels ReadPixelsBackwards(const Image::IImage* image) { return ReadPixelsInOrder(image, RowsInOrder(image, true)); }

void TouchRow(const Image::IImage* image, int y)
{
    const LObj::CPtr<LObj::IObject> reader = image->GetReader();
    if (auto* gray = dynamic_cast<Image::IGrayImageReader*>(reader.Ptr())) {
        gray->GetLine(y);
        gray->ReleaseLine(y);
    } else if (auto* rgb = dynamic_cast<Image::IRGBImageReader*>(reader.Ptr())) {
        rgb->GetLine(y);
        rgb->ReleaseLine(y);
    } else if (auto* bw = dynamic_cast<Image::IRLEImageReader*>(reader.Ptr())) {
        bw->GetLine(y);
        bw->ReleaseLine(y);
    }
}

CPixels PixelsFromArt(const CArt& art)
{
    CheckArt(art);
    CPixels pixels = MakePixels(Image::C_BW, art.empty() ? 0 : static_cast<int>(art[0].size()), static_cast<int>(art.size()));
    for (int y = 0; y < pixels.Height; ++y) {
        for (int x = 0; x < pixels.Width; ++x) {
            pixels.At(x, y) = IsBlackChar(art[static_cast<size_t>(y)][static_cast<size_t>(x)]) ? 1 : 0;
        }
    }
    return pixels;
}

CArt ArtFromPixels(const CPixels& pixels)
{
    static const char shades[] = ".:+#";
    CArt art;
    for (int y = 0; y < pixels.Height; ++y) {
        std::string row;
        for (int x = 0; x < pixels.Width; ++x) {
            if (pixels.Colority == Image::C_BW) {
                row += pixels.At(x, y) != 0 ? '#' : '.';
            } else if (pixels.Colority == Image::C_Gray) {
                row += shades[pixels.At(x, y) / 64];
            } else {
                const int ink = 255 - ((3735 * pixels.At(x, y, 0) + 19235 * pixels.At(x, y, 1) + 9798 * pixels.At(x, y, 2) + 16384) >> 15);
                row += shades[ink / 64];
            }
        }
        art.push_back(row);
    }
    return art;
}

LObj::CPtr<Image::IImage> ImageFromPixels(const CPixels& pixels)
{
    if (pixels.Colority == Image::C_Gray) {
        return MakeGrayImage(pixels.Width, pixels.Height, pixels.Data);
    }
    if (pixels.Colority == Image::C_RGB) {
        return MakeRGBImage(pixels.Width, pixels.Height, pixels.Data);
    }
    // Straight from the pixels: art of no rows would lose the width.
    return WriteBWImage(pixels.Width, pixels.Height, 300, [&](int y) {
        return EncodeLine(pixels.Data.data() + static_cast<size_t>(y) * pixels.Width, pixels.Width);
    });
}

::testing::AssertionResult SamePixels(const CPixels& actual, const CPixels& expected)
{
    if (actual.Colority != expected.Colority || actual.Width != expected.Width || actual.Height != expected.Height) {
        return ::testing::AssertionFailure() << "colority/size " << actual.Colority << " " << actual.Width << "x"
                                             << actual.Height << ", expected " << expected.Colority << " "
                                             << expected.Width << "x" << expected.Height;
    }
    std::ostringstream first;
    size_t differing = 0;
    const int channels = actual.Channels();
    for (int y = 0; y < actual.Height; ++y) {
        for (int x = 0; x < actual.Width; ++x) {
            bool same = true;
            for (int c = 0; c < channels; ++c) {
                same = same && actual.At(x, y, c) == expected.At(x, y, c);
            }
            if (same) {
                continue;
            }
            if (++differing <= 10) {
                first << "\n  (" << x << "," << y << "): ";
                for (int c = 0; c < channels; ++c) {
                    first << (c ? "," : "") << int(actual.At(x, y, c));
                }
                first << " expected ";
                for (int c = 0; c < channels; ++c) {
                    first << (c ? "," : "") << int(expected.At(x, y, c));
                }
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << differing << " of " << size_t(actual.Width) * actual.Height << " pixels differ; first:" << first.str();
    if (actual.Width <= 64 && actual.Height <= 32) {
        const CArt a = ArtFromPixels(actual), e = ArtFromPixels(expected);
        failure << "\n  actual" << std::string(std::max(0, actual.Width - 5), ' ') << "| expected";
        for (size_t y = 0; y < a.size(); ++y) {
            failure << "\n  " << a[y] << " | " << e[y];
        }
    }
    return failure;
}

::testing::AssertionResult SameImage(const Image::IImage* actual, const Image::IImage* expected)
{
    if (actual == nullptr || expected == nullptr) {
        return ::testing::AssertionFailure() << "null image";
    }
    return SamePixels(ReadPixels(actual), ReadPixels(expected));
}

::testing::AssertionResult ImageEqualsArt(const Image::IImage* actual, const CArt& expected)
{
    if (actual == nullptr) {
        return ::testing::AssertionFailure() << "null image";
    }
    if (actual->GetColority() != Image::C_BW) {
        return ::testing::AssertionFailure() << "colority " << actual->GetColority() << ", expected bitonal";
    }
    return SamePixels(ReadPixels(actual), PixelsFromArt(expected));
}

std::vector<uint8_t> ExpandLine(const int16_t* line, int width)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max(width, 0)), 0);
    for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
        for (int x = std::max<int>(line[i], 0); x < std::min<int>(line[i + 1], width); ++x) {
            pixels[static_cast<size_t>(x)] = 1;
        }
    }
    return pixels;
}

std::vector<int16_t> EncodeLine(const uint8_t* pixels, int width)
{
    std::vector<int16_t> line;
    for (int x = 0; x < width;) {
        if (pixels[x] == 0) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < width && pixels[x] != 0) {
            ++x;
        }
        line.push_back(static_cast<int16_t>(start));
        line.push_back(static_cast<int16_t>(x));
    }
    line.push_back(Image::RLE_END);
    line.push_back(-1);
    return line;
}

std::vector<int16_t> EncodeLine(const std::string& art)
{
    std::vector<uint8_t> pixels;
    for (char c : art) {
        pixels.push_back(IsBlackChar(c) ? 1 : 0);
    }
    return EncodeLine(pixels.data(), static_cast<int>(pixels.size()));
}

std::string LineText(const int16_t* line)
{
    std::string text;
    for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
        text += (i ? " [" : "[") + std::to_string(line[i]) + "," + std::to_string(line[i + 1]) + ")";
    }
    return text;
}

int LineWords(const int16_t* line)
{
    int words = 1;
    for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
        ++words;
    }
    return words;
}

LObj::CPtr<Image::IRegion> MakeRegion(const CArt& art, const LObj::CPoint& origin)
{
    CheckArt(art);
    std::vector<int16_t> lines;
    for (const std::string& row : art) {
        const std::vector<int16_t> line = EncodeLine(row);
        lines.insert(lines.end(), line.begin(), line.end());
    }
    LObj::CPtr<Image::IRegion> region = Create<Image::IRegion>(L"Image.Region");
    region->SetLines(lines.data(), static_cast<int>(art.size()), origin);
    return region;
}

LObj::CPtr<Image::IRegion> MakeRectRegion(const LObj::CRect& rect)
{
    LObj::CPtr<Image::IRegion> region = Create<Image::IRegion>(L"Image.Region");
    region->SetRect(rect);
    return region;
}

CArt RegionArt(const Image::IRegion* region, const LObj::CRect& frame)
{
    CArt art;
    for (int y = frame.top; y < frame.bottom; ++y) {
        std::string row(static_cast<size_t>(frame.Width()), '.');
        const int16_t* line = region->GetLine(y);
        for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
            for (int x = std::max<int>(line[i], frame.left); x < std::min<int>(line[i + 1], frame.right); ++x) {
                row[static_cast<size_t>(x - frame.left)] = '#';
            }
        }
        art.push_back(row);
    }
    return art;
}

LObj::CPtr<Image::IMetadataEntry> MakeInt64Entry(int64_t value)
{
    LObj::CPtr<Image::IMetadataEntry> entry = Create<Image::IMetadataEntry>(L"Image.MetadataEntry");
    entry->SetInt64(value);
    return entry;
}

LObj::CPtr<Image::IMetadataEntry> MakeStringEntry(const std::wstring& value)
{
    LObj::CPtr<Image::IMetadataEntry> entry = Create<Image::IMetadataEntry>(L"Image.MetadataEntry");
    entry->SetString(value);
    return entry;
}

} // namespace TestSupport
