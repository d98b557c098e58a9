// The transformer of the simple kind over a test kernel: rows against a per-pixel reference at every strip
// height, bitonal images through the kernel or as themselves, the converter, and the kernel's own error sites.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "common/rowtransformer.h"
#include "geometry/mirrorparams.h"
#include "rle/rleline.h"
#include "support/stubimage.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Every byte xor the parameters' direction; gray and RGB only.
struct CXorRow {
    using Params = Image::IMirrorParams;
    // The transformer and its fetcher report their errors under the kernel's own file name and
    // line numbers, so these small made-up values show up again in the error test below.
    static constexpr const char* File = "xorrow";
    static constexpr int MissingImageLine = 1, ColorityLine = 2, RowLine = 3;
    // The mask keeps only the low eight bits of the direction. It is copied out, so the kernel
    // does not need the parameters after construction.
    explicit CXorRow(const Image::IMirrorParams* params) : mask(static_cast<uint8_t>(params->GetDirection())) {}
    template <class TColor> void operator()(const TColor* source, TColor* out, int width) const
    {
        const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
        uint8_t* to = reinterpret_cast<uint8_t*>(out);
        // The row is treated as plain bytes, sizeof(TColor) for each pixel, so one loop serves
        // gray and RGB. The size is part of the loop bound, as a bound of width alone would change
        // only a third of an RGB row.
        for (size_t i = 0; i < sizeof(TColor) * width; ++i) {
            to[i] = static_cast<uint8_t>(in[i] ^ mask);
        }
    }
    uint8_t mask;
};

// The same, and bitonal lines inverted.
struct CXorOrInvertRow : CXorRow {
    using CXorRow::CXorRow;
    using CXorRow::operator();
    // This overload for 16-bit run lines is what sends bitonal images through the kernel. It would
    // hide the inherited template, so the using declaration above is needed to keep gray and RGB
    // rows working.
    int16_t* operator()(const int16_t* line, int16_t* out, int width) const { return RLELineInvert(line, out, width); }
};

template <class TKernel> LObj::CPtr<Image::IImage> RunRows(const Image::IImage* image, int direction,
    Image::ICompoundCoordinatesConverter* chain = nullptr)
{
    const LObj::CPtr<Image::CMirrorParams> params = new Image::CMirrorParams();
    params->SetDirection(direction);
    const LObj::CPtr<Image::CRowTransformer<TKernel>> transformer = new Image::CRowTransformer<TKernel>();
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, image, params.Ptr(), chain);
    return result;
}

} // namespace

TEST(RowTransformer, RowsAtEveryStripHeight)
{
    // Wide enough for strips of a few rows; 1 leaves every byte as it is.
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        // The bytes are changed by both values: xor with 1 flips the lowest bit, so 4 becomes 5,
        // and 0x5A flips four bits.
        for (int direction : { 1, 0x5A }) {
            SCOPED_TRACE(colority * 1000 + direction);
            const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 40001, 9, 5);
            CPixels expected = ReadPixels(source.Ptr());
            // Xor depends neither on position nor on channel, so the reference can run over the
            // whole buffer without regard to rows.
            for (uint8_t& byte : expected.Data) {
                byte = static_cast<uint8_t>(byte ^ direction);
            }
            const CPixels whole = ExpectStripInvariant(source.Ptr(),
                [&](const Image::IImage* image) { return RunRows<CXorRow>(image, direction); });
            EXPECT_SAME_PIXELS(whole, expected);
        }
    }
}

TEST(RowTransformer, BitonalThroughTheKernelOrAsItself)
{
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..##.", "......", "######" });
    // CXorRow has no overload for run lines, so the very same image object comes back, not an
    // equal copy.
    EXPECT_EQ(RunRows<CXorRow>(bw.Ptr(), 1).Ptr(), bw.Ptr());
    EXPECT_IMAGE_ART(RunRows<CXorOrInvertRow>(bw.Ptr(), 1).Ptr(), { ".##..#", "######", "......" });
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(2, 1, { 3, 200 });
    // The derived kernel still uses the inherited xor for gray: 3 ^ 1 = 2 and 200 ^ 1 = 201.
    EXPECT_EQ(ReadPixels(RunRows<CXorOrInvertRow>(gray.Ptr(), 1).Ptr()).Data, std::vector<uint8_t>({ 2, 201 }));
}

TEST(RowTransformer, KeepsTheGeometry)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 6, 4, 1);
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    const LObj::CPtr<Image::IImage> result = RunRows<CXorRow>(gray.Ptr(), 1, chain.Ptr());
    // The transformer appends exactly one step of its own to the chain, an identity of the
    // source's size, because no pixel moves.
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>({ "identity 6x4" }));
    EXPECT_EQ(result->GetImageInfo()->GetWidth(), 6);
    EXPECT_EQ(result->GetImageInfo()->GetHeight(), 4);
}

TEST(RowTransformer, TheKernelsErrorSites)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 6, 4, 1);
    EXPECT_INTERNAL_ERROR(RunRows<CXorRow>(nullptr, 1), "xorrow", 1);
    const CStubImage strange(gray.Ptr());
    EXPECT_INTERNAL_ERROR(RunRows<CXorRow>(&strange, 1), "xorrow", 2);
    const LObj::CPtr<Image::IImage> target = Services()->CreateWritableGrayImage(6, 4, 300);
    const LObj::CPtr<Image::IGrayImageWriter> writer(dynamic_cast<Image::IGrayImageWriter*>(target->GetWriter().Ptr()));
    const LObj::CPtr<Image::IMirrorParams> params = new Image::CMirrorParams();
    // The fetcher is built by hand so that Fetch can be given rows just outside 0 to 3. It fails
    // before the kernel matters, so the direction is left as it is.
    Image::CRowFetcher<Image::CGrayColor, CXorRow> fetcher(gray.Ptr(), CXorRow(params.Ptr()));
    for (int row : { -1, 4 }) {
        EXPECT_INTERNAL_ERROR(fetcher.Fetch(row, writer.Ptr()), "xorrow", 3);
    }
    // Parameters of another interface are the framework's failed cast.
    const LObj::CPtr<Image::IImageTransformer> transformer = new Image::CRowTransformer<CXorRow>();
    LObj::CPtr<Image::IImage> result;
    // The image stands in for the parameters: it is an object, but not an IMirrorParams. The
    // report therefore names errors and not xorrow.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), gray.Ptr(), nullptr), "errors", 148);
}
