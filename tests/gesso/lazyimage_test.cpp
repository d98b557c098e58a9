// Lazy images: each strip fetched once and kept, rows in any order, pointer returns, per-image serialisation,
// and fetchers that break the rules.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <crt/crt.h>
#include <gesso/gesso.h>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Checks that a lazy image calls its fetcher once for each strip it needs, keeps the rows for
// later readers, and reports fetchers that break the rules as internal errors. Images come from
// MakeLazyCopy, or from ScriptedImage, which runs a lambda as the fetcher. The tests read them
// through GetReader and compare pixels and fetch counts. As picks the typed interface of a reader
// by dynamic_cast and gives null on a mismatch; its raw pointer owns nothing, so the CPtr must
// outlive it.
template <class T> T* As(const LObj::CPtr<LObj::IObject>& object) { return dynamic_cast<T*>(object.Ptr()); }

// Reads every row in the given order, each row held until the end when holdAll.
CPixels ReadInOrder(const Image::IImage* image, const std::vector<int>& order, bool holdAll)
{
    LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    CPixels pixels = MakePixels(image->GetColority(), info->GetWidth(), info->GetHeight());
    LObj::CPtr<LObj::IObject> r = image->GetReader();
    const size_t rowBytes = static_cast<size_t>(pixels.Width) * pixels.Channels();
    for (int y : order) {
        uint8_t* out = pixels.Data.data() + y * rowBytes;
        if (pixels.Colority == Image::C_BW) {
            // Bitonal rows arrive run-length coded and are expanded first, so that all colorities
            // end up as plain bytes that can be compared in the same way.
            const std::vector<uint8_t> row = ExpandLine(As<Image::IRLEImageReader>(r)->GetLine(y), pixels.Width);
            std::copy(row.begin(), row.end(), out);
        } else if (pixels.Colority == Image::C_Gray) {
            std::memcpy(out, As<Image::IGrayImageReader>(r)->GetLine(y), rowBytes);
        } else {
            std::memcpy(out, As<Image::IRGBImageReader>(r)->GetLine(y), rowBytes);
        }
        if (!holdAll) {
            // Used as an if chain: the first interface the reader casts to takes the release.
            // Without it the row stays held until r goes out of scope.
            As<Image::IRLEImageReader>(r) ? As<Image::IRLEImageReader>(r)->ReleaseLine(y)
            : As<Image::IGrayImageReader>(r) ? As<Image::IGrayImageReader>(r)->ReleaseLine(y)
                                              : As<Image::IRGBImageReader>(r)->ReleaseLine(y);
        }
    }
    return pixels;
}

// Shuffles from the top down, swapping position i with one in 0 to i, so each row number stays in
// the list exactly once. Reseeding here makes the order depend on n and seed alone.
std::vector<int> Shuffled(int n, unsigned seed)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        order[static_cast<size_t>(i)] = i;
    }
    crt_srand(seed);
    for (int i = n - 1; i > 0; --i) {
        std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(crt_rand() % (i + 1))]);
    }
    return order;
}

TEST(LazyImage, EveryStripIsFetchedOnceWhateverTheOrder)
{
    // A strip of 0 asks for the usual strip size, which the test gets from UsualStripRows.
    struct CCase {
        int colority, width, height, strip;
    } cases[] = {
        {Image::C_Gray, 100, 5000, 0}, // strips of 2600 rows: the second one cut at the bottom
        {Image::C_RGB, 1000, 200, 0},  // strips of 86 rows
        {Image::C_BW, 50, 300, 7},
        {Image::C_Gray, 3, 17, 1},
    };
    for (const CCase& c : cases) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(c.colority, c.width, c.height, 11);
        const CPixels expected = ReadPixels(source.Ptr());
        const int strip = c.strip > 0 ? c.strip : UsualStripRows(c.colority, c.width);
        // Rounds up because the last strip may be short: 300 rows in strips of 7 make (300 + 6) /
        // 7 = 43.
        const int strips = (c.height + strip - 1) / strip;
        for (unsigned seed : {1u, 2u}) {
            for (bool holdAll : {false, true}) {
                CFetcherStats stats;
                LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(source.Ptr(), c.strip, &stats);
                EXPECT_SAME_PIXELS(ReadInOrder(lazy.Ptr(), Shuffled(c.height, seed), holdAll), expected);
                EXPECT_SAME_PIXELS(ReadPixels(lazy.Ptr()), expected); // read again: nothing fetched
                EXPECT_EQ(stats.Calls, strips) << c.colority << " " << c.width;
                const Gesso::Test::CFetchStats core = Gesso::Test::GetFetchStats(lazy.Ptr());
                EXPECT_EQ(core.FetchCalls, strips);
                // Equality with the height shows that no row was produced twice and that a short
                // last strip was not counted as a full one.
                EXPECT_EQ(core.RowsProduced, c.height);
                EXPECT_EQ(core.RowsKeptWithoutCommit, 0);
            }
        }
    }
}

TEST(LazyImage, TheFetcherIsAskedForTheFirstMissingRowOfEachStrip)
{
    CFetcherStats stats;
    LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(MakeRandomImage(Image::C_Gray, 100, 5000, 3).Ptr(), 0, &stats);
    LObj::CPtr<LObj::IObject> r = lazy->GetReader();
    Image::IGrayImageReader* reader = As<Image::IGrayImageReader>(r);
    // Row 2600 opens the second strip and 4999 is its last row; 0 opens the first and 2599 ends
    // it. The second and fourth reads therefore add nothing to RowsAsked, which also records the
    // order of the fetches.
    reader->GetLine(2600);
    reader->GetLine(4999);
    reader->GetLine(0);
    reader->GetLine(2599);
    EXPECT_EQ(stats.RowsAsked, (std::vector<int>{2600, 0}));
}

TEST(LazyImage, AFetchedRowIsThePointerToTheKeptRow)
{
    LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(MakeRandomImage(Image::C_RGB, 20, 10, 4).Ptr());
    LObj::CPtr<LObj::IObject> a = lazy->GetReader(), b = lazy->GetReader();
    const Image::CRGBColor* first = As<Image::IRGBImageReader>(a)->GetLine(3);
    // Equal addresses mean that the readers share one stored row instead of each getting a copy.
    EXPECT_EQ(As<Image::IRGBImageReader>(b)->GetLine(3), first);
    // Views made by the info editor share the kept rows and the counts.
    LObj::CPtr<Image::IImageInfoEditor> editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    LObj::CPtr<Image::IImage> view = editor->SetImageResolution(lazy.Ptr(), 150);
    LObj::CPtr<LObj::IObject> c = view->GetReader();
    EXPECT_EQ(As<Image::IRGBImageReader>(c)->GetLine(3), first);
    EXPECT_EQ(Gesso::Test::GetFetchStats(view.Ptr()).FetchCalls, 1);
    // Readers a, b and c each hold row 3, so the count is of holds, not of distinct rows, and it
    // includes those taken through the original image.
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(view.Ptr()), 3);
}

// A fetcher driven by a function, for fetchers that bend or break the rules.
class CScriptFetcher final : public Image::IGrayImageFetcher {
public:
    explicit CScriptFetcher(std::function<void(int, Image::IGrayImageWriter*)> script) : script(std::move(script)) {}
    void Fetch(int row, Image::IGrayImageWriter* writer) override { script(row, writer); }

private:
    std::function<void(int, Image::IGrayImageWriter*)> script;
};

// The script runs at the first read, after this function has returned, so whatever the lambda
// captures by pointer or reference must still be alive then. The local fetcher pointer is gone by
// that time too, and the image has to keep its own reference.
LObj::CPtr<Image::IImage> ScriptedImage(int width, int height, std::function<void(int, Image::IGrayImageWriter*)> script)
{
    LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(width, height, 300, 300, nullptr, nullptr);
    LObj::CPtr<Image::IGrayImageFetcher> fetcher(new CScriptFetcher(std::move(script)));
    return Services()->CreateGrayImage(info.Ptr(), fetcher.Ptr());
}

TEST(LazyImage, BuffersLeftUncommittedAreKeptAfterTheFetch)
{
    LObj::CPtr<Image::IImage> image = ScriptedImage(4, 6, [](int row, Image::IGrayImageWriter* writer) {
        // Rounds down to the start of a three-row strip: row 5 gives 3, so that fetch fills rows 3
        // to 5.
        const int first = row / 3 * 3;
        for (int y = first; y < first + 3; ++y) {
            Image::CGrayColor* buffer = writer->GetLineBuffer(y);
            for (int x = 0; x < 4; ++x) {
                buffer[x].Value = static_cast<uint8_t>(10 * y + x);
            }
            if (y != first + 1) {
                writer->ReleaseLine(y); // the middle row is never committed
            }
        }
    });
    const CPixels pixels = ReadPixels(image.Ptr());
    for (int y = 0; y < 6; ++y) {
        // Rows 1 and 4 are the uncommitted ones; pixel 3 of row 4, for example, must still read
        // 43.
        EXPECT_EQ(pixels.At(3, y), 10 * y + 3);
    }
    const Gesso::Test::CFetchStats stats = Gesso::Test::GetFetchStats(image.Ptr());
    EXPECT_EQ(stats.FetchCalls, 2);
    EXPECT_EQ(stats.RowsKeptWithoutCommit, 2);
}

TEST(LazyImage, FetchersThatBreakTheRulesAreInternalErrors)
{
    // The row asked for is not produced.
    LObj::CPtr<Image::IImage> missing = ScriptedImage(3, 4, [](int row, Image::IGrayImageWriter* writer) {
        // Asked for row 2, this writes row 3. The modulo keeps the row inside the image, so the
        // error comes from the missing row and not from a row out of range.
        const int other = (row + 1) % 4;
        writer->GetLineBuffer(other);
        writer->ReleaseLine(other);
    });
    LObj::CPtr<LObj::IObject> r = missing->GetReader();
    EXPECT_INTERNAL_ERROR(As<Image::IGrayImageReader>(r)->GetLine(2), "gesso", 302);
    // Reading its own image inside its fetch, whether or not the row is there yet.
    LObj::CPtr<Image::IImage>* self = new LObj::CPtr<Image::IImage>();
    LObj::CPtr<Image::IImage> reentrant = ScriptedImage(3, 4, [self](int row, Image::IGrayImageWriter* writer) {
        writer->GetLineBuffer(row);
        writer->ReleaseLine(row);
        if (row == 1) {
            LObj::CPtr<LObj::IObject> inner = (*self)->GetReader();
            As<Image::IGrayImageReader>(inner)->GetLine(0);
        }
    });
    *self = reentrant.Ptr();
    LObj::CPtr<LObj::IObject> rr = reentrant->GetReader();
    // Row 0 is fetched and kept first. The nested read during the fetch of row 1 then asks for a
    // row that is already there, and is refused all the same.
    EXPECT_NO_REPORT(As<Image::IGrayImageReader>(rr)->GetLine(0));
    EXPECT_INTERNAL_ERROR(As<Image::IGrayImageReader>(rr)->GetLine(1), "gesso", 301);
    self->Release(); // breaks the cycle through the fetcher
    // The script still has this address, so row 1 of the image must not be read from here on.
    delete self;
    // Writing rows outside the image.
    LObj::CPtr<Image::IImage> outside = ScriptedImage(3, 4, [](int, Image::IGrayImageWriter* writer) {
        // The height is 4, so row 4 is the first one outside.
        writer->GetLineBuffer(4);
    });
    LObj::CPtr<LObj::IObject> ro = outside->GetReader();
    EXPECT_INTERNAL_ERROR(As<Image::IGrayImageReader>(ro)->GetLine(0), "gesso", 203);
    // After a failed fetch the row is still missing, and a later read fetches again.
    EXPECT_INTERNAL_ERROR(As<Image::IGrayImageReader>(ro)->GetLine(0), "gesso", 203);
    // Both failed reads reached the fetcher, so a failure is not remembered as a result.
    EXPECT_EQ(Gesso::Test::GetFetchStats(outside.Ptr()).FetchCalls, 2);
    EXPECT_INTERNAL_ERROR(Services()->CreateGrayImage(nullptr, nullptr), "gesso", 401);
}

TEST(LazyImage, ABitonalLineLeftMalformedAfterTheFetchIsAnInternalError)
{
    class CBadFetcher final : public Image::IRLEImageFetcher {
    public:
        void Fetch(int row, Image::IRLEImageWriter* writer) override
        {
            int16_t* buffer = writer->GetLineBuffer(row);
            // Leaving the line unreleased means that the bad pair 5, 2 is met when the core takes
            // over the row after Fetch, not in ReleaseLine.
            buffer[0] = 5;
            buffer[1] = 2; // start after end, and never released
        }
    };
    LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(8, 2, 300, 300, nullptr, nullptr);
    LObj::CPtr<Image::IRLEImageFetcher> fetcher(new CBadFetcher);
    LObj::CPtr<Image::IImage> image = Services()->CreateBWImage(info.Ptr(), fetcher.Ptr());
    LObj::CPtr<LObj::IObject> r = image->GetReader();
    EXPECT_INTERNAL_ERROR(As<Image::IRLEImageReader>(r)->GetLine(1), "gesso", 304);
}

TEST(LazyImage, ThreadsReadingOneImageFetchEachStripOnce)
{
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 64, 2000, 9);
    const CPixels expected = ReadPixels(source.Ptr());
    CFetcherStats stats;
    LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(source.Ptr(), 37, &stats);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            LObj::CPtr<LObj::IObject> r = lazy->GetReader();
            Image::IGrayImageReader* reader = As<Image::IGrayImageReader>(r);
            for (int i = 0; i < 2000; ++i) {
                // 7919 shares no factor with 2000, so the 2000 steps visit each row exactly once
                // in a scattered order. The offset starts odd-numbered threads 1000 rows away,
                // while threads 0 and 2 follow the same sequence and compete for the same strips.
                const int y = static_cast<int>((i * 7919u + t * 1000u) % 2000u);
                if (std::memcmp(reader->GetLine(y), &expected.Data[static_cast<size_t>(y) * 64], 64) != 0) {
                    ++mismatches;
                }
                // The row is released only after the comparison, since the pointer is used while
                // the row is held.
                reader->ReleaseLine(y);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
    // (2000 + 36) / 37 = 55 strips, the last one holding only 2 rows. More fetches would mean that
    // two threads had filled the same strip.
    EXPECT_EQ(Gesso::Test::GetFetchStats(lazy.Ptr()).FetchCalls, (2000 + 36) / 37);
    EXPECT_EQ(stats.Calls, (2000 + 36) / 37);
}

TEST(LazyImage, MemoryIsThePixelsOncePlusRowTables)
{
    const int width = 1000, height = 700;
    for (int colority : {Image::C_Gray, Image::C_RGB, Image::C_BW}) {
        LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(MakeRandomImage(colority, width, height, 2).Ptr());
        const size_t before = Gesso::Test::GetImageMemoryBytes(lazy.Ptr());
        EXPECT_LT(before, 2u * height + 1024) << "nothing is held before the first read";
        const CPixels pixels = ReadPixels(lazy.Ptr());
        const size_t after = Gesso::Test::GetImageMemoryBytes(lazy.Ptr());
        size_t pixelBytes = 0;
        if (colority == Image::C_BW) {
            for (int y = 0; y < height; ++y) {
                // Run-length rows differ in size with their content, so the expected total is
                // summed by encoding each row again.
                pixelBytes += 4 * LineWords(EncodeLine(&pixels.Data[static_cast<size_t>(y) * width], width).data());
            }
        } else {
            pixelBytes = pixels.Data.size();
        }
        EXPECT_GE(after, pixelBytes);
        // Row state and line pointers take 9 bytes a row; chunk tails and stride padding little more.
        EXPECT_LT(after, pixelBytes + pixelBytes / 8 + 9u * height + 4096) << colority;
    }
}

TEST(LazyImage, RewrittenBitonalLinesDoNotPileUp)
{
    LObj::CPtr<Image::IImage> image = Services()->CreateWritableBWImage(2000, 100, 300);
    const LObj::CPtr<Image::IImage> pattern = MakeRandomImage(Image::C_BW, 2000, 100, 5);
    // Each pass replaces all 100 lines. If replaced lines stayed allocated, memory would grow with
    // the passes and exceed three times that of a fresh copy.
    for (int pass = 0; pass < 20; ++pass) {
        Services()->CopyImageData(pattern.Ptr(), image.Ptr());
    }
    EXPECT_SAME_IMAGE(image.Ptr(), pattern.Ptr());
    EXPECT_LT(Gesso::Test::GetImageMemoryBytes(image.Ptr()), 3 * Gesso::Test::GetImageMemoryBytes(
        Services()->CreateWritableCopy(pattern.Ptr(), 4).Ptr()));
}

} // namespace
