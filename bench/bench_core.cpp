// The image core alone: every row of an A4 gray and RGB lazy image whose fetcher copies the page's rows in the
// module's usual strips, beside a plain memcpy of the same bytes.
#include <algorithm>
#include <cstring>
#include <benchmark/benchmark.h>
#include "benchcommon.h"

namespace {

// Copies the source's rows into the strip of max(1, 260000 / row bytes) rows that holds the row asked for.
template <class TFetcher, class TReader, class TWriter, int Channels>
class CStripCopy final : public TFetcher {
public:
    explicit CStripCopy(const Image::IImage* source) : source(const_cast<Image::IImage*>(source))
    {
        rowBytes = static_cast<size_t>(Bench::PageWidth) * Channels;
        strip = std::max(1, 260000 / static_cast<int>(rowBytes));
    }
    void Fetch(int row, TWriter* writer) override
    {
        LObj::CPtr<LObj::IObject> object = source->GetReader();
        TReader* reader = dynamic_cast<TReader*>(object.Ptr());
        const int first = row / strip * strip;
        const int last = std::min(Bench::PageHeight, first + strip);
        for (int y = first; y < last; ++y) {
            std::memcpy(writer->GetLineBuffer(y), reader->GetLine(y), rowBytes);
            reader->ReleaseLine(y);
            writer->ReleaseLine(y);
        }
    }

private:
    LObj::CPtr<Image::IImage> source;
    size_t rowBytes;
    int strip;
};

typedef CStripCopy<Image::IGrayImageFetcher, Image::IGrayImageReader, Image::IGrayImageWriter, 1> CGrayStripCopy;
typedef CStripCopy<Image::IRGBImageFetcher, Image::IRGBImageReader, Image::IRGBImageWriter, 3> CRGBStripCopy;

LObj::CPtr<Image::IImage> LazyCopy(const Image::IImage* page)
{
    LObj::CPtr<Image::IImageServices> services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
    LObj::CPtr<Image::IImageInfo> info = page->GetImageInfo();
    if (page->GetColority() == Image::C_Gray) {
        LObj::CPtr<Image::IGrayImageFetcher> fetcher(new CGrayStripCopy(page));
        return services->CreateGrayImage(info.Ptr(), fetcher.Ptr());
    }
    LObj::CPtr<Image::IRGBImageFetcher> fetcher(new CRGBStripCopy(page));
    return services->CreateRGBImage(info.Ptr(), fetcher.Ptr());
}

// The page's bytes in one plain array, and a destination of the same size, made outside the timing.
struct CPlainCopy {
    Bench::CBytes source;
    Bench::CBytes target;
};

const CPlainCopy& Plain(const Image::IImage* page)
{
    static CPlainCopy gray, rgb;
    CPlainCopy& copy = page->GetColority() == Image::C_Gray ? gray : rgb;
    if (copy.source.empty()) {
        copy.source = Bench::Bytes(page);
        copy.target.assign(copy.source.size(), 1);
    }
    return copy;
}

void Memcpy(const Image::IImage* page)
{
    CPlainCopy& copy = const_cast<CPlainCopy&>(Plain(page));
    std::memcpy(copy.target.data(), copy.source.data(), copy.source.size());
    benchmark::DoNotOptimize(copy.target.data());
}

const bool grayRegistered = Bench::Add(Bench::CComparison("core_lazy_gray_rows")
        .Ours([] { Bench::ReadEveryRow(LazyCopy(Bench::GrayPage()).Ptr()); }, "tessel-core")
        .Theirs("memcpy", [] { Memcpy(Bench::GrayPage()); })
        .Check([] { return Bench::Differences(Bench::Bytes(LazyCopy(Bench::GrayPage()).Ptr()), Plain(Bench::GrayPage()).source); }));

const bool rgbRegistered = Bench::Add(Bench::CComparison("core_lazy_rgb_rows")
        .Ours([] { Bench::ReadEveryRow(LazyCopy(Bench::RGBPage()).Ptr()); }, "tessel-core")
        .Theirs("memcpy", [] { Memcpy(Bench::RGBPage()); })
        .Check([] { return Bench::Differences(Bench::Bytes(LazyCopy(Bench::RGBPage()).Ptr()), Plain(Bench::RGBPage()).source); }));

} // namespace
