// Readers and writers of writable and filled images: shared storage, alignment, take counting, line checks.
#include <cstring>
#include <functional>
#include <crt/crt.h>
#include <gesso/gesso.h>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Gives null when the object does not implement T. The result is a borrowed pointer: the CPtr it
// came from must outlive its use, which for a temporary means to the end of the full expression.
template <class T> T* As(const LObj::CPtr<LObj::IObject>& object) { return dynamic_cast<T*>(object.Ptr()); }

// A lazy bitonal image whose fetches run a test's function.
class CFunctionFetcher final : public Image::IRLEImageFetcher {
public:
    explicit CFunctionFetcher(std::function<void(int, Image::IRLEImageWriter*)> fetch) : fetch(std::move(fetch)) {}
    void Fetch(int row, Image::IRLEImageWriter* writer) override { fetch(row, writer); }

private:
    // Runs when a row is read, long after the image was made. A lambda that captures test
    // variables by reference therefore needs them to live as long as rows are read.
    std::function<void(int, Image::IRLEImageWriter*)> fetch;
};

// Wraps the function in a fetcher and makes an image whose rows are produced on demand. The local
// fetcher pointer goes at the return while fetches come later, so the image itself has to keep the
// fetcher alive.
LObj::CPtr<Image::IImage> LazyBWImage(int width, int height, std::function<void(int, Image::IRLEImageWriter*)> fetch)
{
    const LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(width, height, 300, 300, nullptr, nullptr);
    const LObj::CPtr<Image::IRLEImageFetcher> fetcher(new CFunctionFetcher(std::move(fetch)));
    return Services()->CreateBWImage(info.Ptr(), fetcher.Ptr());
}

// Reads one row through a reader of its own and leaves no take behind. For a lazy image this is
// what sets off the fetch, so errors raised in the fetch come out of this call.
std::string RowText(const Image::IImage* image, int y)
{
    const LObj::CPtr<LObj::IObject> r = image->GetReader();
    Image::IRLEImageReader* reader = As<Image::IRLEImageReader>(r);
    // The text is built before the release, since the words belong to the image and are only on
    // loan between GetLine and ReleaseLine.
    const std::string text = LineText(reader->GetLine(y));
    reader->ReleaseLine(y);
    return text;
}

// A reader of one image's rows that gives the test's words for every row, whatever they hold.
class CWordsReader final : public Image::IRLEImageReader {
public:
    explicit CWordsReader(std::vector<int16_t> words) : words(std::move(words)) {}
    // The row number is ignored, so a test can ask for any row, even one the target image does not
    // have. The pointer stays good as long as this reader lives.
    const int16_t* GetLine(int) override { ++taken; return words.data(); }
    void ReleaseLine(int) override { --taken; }
    // Takes minus releases. It has to be 0 again after a CopyLine, also when the line was refused.
    int taken = 0;

private:
    std::vector<int16_t> words;
};

TEST(ImageRows, WriterBufferIsTheRowStorageThatReadersSee)
{
    LObj::CPtr<Image::IImage> image = Services()->CreateWritableGrayImage(5, 3, 300, 4);
    LObj::CPtr<LObj::IObject> w = image->GetWriter(), r = image->GetReader();
    Image::IGrayImageWriter* writer = As<Image::IGrayImageWriter>(w);
    Image::IGrayImageReader* reader = As<Image::IGrayImageReader>(r);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);
    // The reader's pointer is taken first and kept across the writer's calls, so the test shows
    // one row open for reading and writing at the same time.
    const Image::CGrayColor* row = reader->GetLine(1);
    EXPECT_EQ(row[0].Value, 0); // new storage is white
    Image::CGrayColor* buffer = writer->GetLineBuffer(1);
    // Equal addresses prove that no copy lies between writer and reader. This holds for gray
    // images; bitonal writers work in a buffer that is checked and packed on release.
    EXPECT_EQ(static_cast<const void*>(buffer), static_cast<const void*>(row));
    buffer[2].Value = 77; // visible before the commit
    EXPECT_EQ(row[2].Value, 77);
    writer->ReleaseLine(1);
    reader->ReleaseLine(1);
    // A second pass finds the committed values and adds to them.
    buffer = writer->GetLineBuffer(1);
    EXPECT_EQ(buffer[2].Value, 77);
    buffer[2].Value += 1;
    writer->ReleaseLine(1);
    // A new pass over the image must find 78, the committed 77 plus 1. Had the second take handed
    // out a cleared buffer, the result would be 1.
    EXPECT_EQ(ReadPixels(image.Ptr()).At(2, 1), 78);
}

TEST(ImageRows, RowsAreAlignedAsAskedOnAnAlignedBase)
{
    for (int alignment : {1, 2, 4, 16, 64}) {
        for (int colority : {Image::C_Gray, Image::C_RGB}) {
            LObj::CPtr<Image::IImage> image = colority == Image::C_Gray
                ? Services()->CreateWritableGrayImage(13, 4, 300, alignment)
                : Services()->CreateWritableRGBImage(13, 4, 300, alignment);
            LObj::CPtr<LObj::IObject> r = image->GetReader();
            std::vector<uintptr_t> rows;
            for (int y = 0; y < 4; ++y) {
                rows.push_back(colority == Image::C_Gray
                        ? reinterpret_cast<uintptr_t>(As<Image::IGrayImageReader>(r)->GetLine(y))
                        : reinterpret_cast<uintptr_t>(As<Image::IRGBImageReader>(r)->GetLine(y)));
            }
            const size_t rowBytes = 13 * (colority == Image::C_RGB ? 3 : 1);
            // Rounds the row up to the next multiple of the alignment. A gray row of 13 bytes at
            // alignment 16 gives (13 + 15) / 16 * 16 = 16; a colour row of 39 bytes gives 54 / 16
            // * 16 = 48; alignment 1 leaves 13 and 39.
            const size_t stride = (rowBytes + alignment - 1) / alignment * alignment;
            // The first row starts on a 64-byte boundary whatever alignment was asked, even 1; the
            // request only sets the distance between rows.
            EXPECT_EQ(rows[0] % 64, 0u) << alignment;
            for (int y = 1; y < 4; ++y) {
                EXPECT_EQ(rows[y] - rows[y - 1], stride) << "alignment " << alignment;
            }
        }
    }
    // 3 and 128 are refused with an internal error, while the values 1, 2, 4, 16 and 64 of the
    // loop are accepted.
    EXPECT_INTERNAL_ERROR(Services()->CreateWritableGrayImage(4, 4, 300, 3), "gesso", 104);
    EXPECT_INTERNAL_ERROR(Services()->CreateWritableRGBImage(4, 4, 300, 128), "gesso", 104);
}

TEST(ImageRows, ManyRowsHeldInAnyOrderAndEveryTakeGivenBackOnce)
{
    LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 7, 40, 5);
    const CPixels expected = ReadPixels(image.Ptr());
    LObj::CPtr<LObj::IObject> r = image->GetReader();
    Image::IGrayImageReader* reader = As<Image::IGrayImageReader>(r);
    std::vector<const Image::CGrayColor*> rows(40);
    // The rows are taken out of order and held together. If the reader reused one buffer, the
    // earlier pointers would show a later row's pixels in the comparison below.
    for (int y : {39, 0, 20, 21, 5, 38, 1}) {
        rows[y] = reader->GetLine(y);
    }
    reader->GetLine(20); // taken twice
    // Seven different rows and a second take of row 20 make 8: the count is of takes, not of
    // distinct rows.
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(image.Ptr()), 8);
    for (int y : {39, 0, 20, 21, 5, 38, 1}) {
        // The expected pixels are packed without padding, 7 bytes a row, so row y starts at y * 7
        // whatever the image's own stride is.
        EXPECT_EQ(std::memcmp(rows[y], &expected.Data[y * 7], 7), 0) << y;
    }
    // Row 20 stands twice in the list because it was taken twice; one release would leave the
    // count at 1.
    for (int y : {0, 1, 5, 20, 20, 21, 38, 39}) {
        reader->ReleaseLine(y);
    }
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(image.Ptr()), 0);
    EXPECT_INTERNAL_ERROR(reader->ReleaseLine(20), "gesso", 202); // a second release
    EXPECT_INTERNAL_ERROR(reader->ReleaseLine(3), "gesso", 202);  // never taken
    EXPECT_INTERNAL_ERROR(reader->GetLine(40), "gesso", 201);
    EXPECT_INTERNAL_ERROR(reader->GetLine(-1), "gesso", 201);
    // Rows still taken when the reader goes are no longer held.
    reader->GetLine(3);
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(image.Ptr()), 1);
    // Drops the last reference, which destroys the reader and gives back its open take. The raw
    // pointer reader is dangling from here on, so only the image may be asked.
    r.Release();
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(image.Ptr()), 0);
}

TEST(ImageRows, ManyReadersAtOnceEachCountTheirOwnTakes)
{
    const int height = 300;
    LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 3, height, 6);
    const CPixels expected = ReadPixels(image.Ptr());
    std::vector<LObj::CPtr<LObj::IObject>> readers;
    // Reader i takes rows i and 299 - i, which are different rows for i below 40, so 40 readers
    // hold 80 takes.
    for (int i = 0; i < 40; ++i) {
        readers.push_back(image->GetReader());
        Image::IGrayImageReader* reader = As<Image::IGrayImageReader>(readers.back());
        EXPECT_EQ(std::memcmp(reader->GetLine(i), &expected.Data[i * 3], 3), 0);
        reader->GetLine(height - 1 - i);
    }
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(image.Ptr()), 80);
    // Twenty readers with two takes each go away, which brings the count from 80 to 40 without
    // touching the takes of the others.
    for (int i = 0; i < 40; i += 2) {
        readers[i].Release();
    }
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(image.Ptr()), 40);
    // Row 0 was taken by reader 0, while reader 1 holds rows 1 and 298. A release is checked
    // against the reader's own takes, not the image's total.
    EXPECT_INTERNAL_ERROR(As<Image::IGrayImageReader>(readers[1])->ReleaseLine(0), "gesso", 202);
    readers.clear();
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(image.Ptr()), 0);

    // One reader holding every row, taken from the bottom up and given back from the top down.
    LObj::CPtr<LObj::IObject> r = image->GetReader();
    Image::IGrayImageReader* reader = As<Image::IGrayImageReader>(r);
    // Opposite orders for taking and giving back, so the bookkeeping cannot rely on a stack or on
    // ascending rows, and 300 takes in one reader make it grow well past the two of the readers
    // above.
    for (int y = height - 1; y >= 0; --y) {
        EXPECT_EQ(std::memcmp(reader->GetLine(y), &expected.Data[y * 3], 3), 0) << y;
    }
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(image.Ptr()), height);
    for (int y = 0; y < height; ++y) {
        reader->ReleaseLine(y);
    }
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(image.Ptr()), 0);
    EXPECT_INTERNAL_ERROR(reader->ReleaseLine(height / 2), "gesso", 202);
}

// The two kinds of writer report separate error numbers, 203 and 204 for gray and 205 to 208 for
// bitonal, so a failing check tells which writer raised it.
TEST(ImageRows, WritersCheckRowsAndReleases)
{
    LObj::CPtr<Image::IImage> gray = Services()->CreateWritableGrayImage(3, 2, 300, 4);
    LObj::CPtr<LObj::IObject> w = gray->GetWriter();
    EXPECT_INTERNAL_ERROR(As<Image::IGrayImageWriter>(w)->GetLineBuffer(2), "gesso", 203);
    EXPECT_INTERNAL_ERROR(As<Image::IGrayImageWriter>(w)->ReleaseLine(0), "gesso", 204);
    LObj::CPtr<Image::IImage> bw = Services()->CreateWritableBWImage(10, 2, 300);
    LObj::CPtr<LObj::IObject> lw = bw->GetWriter();
    Image::IRLEImageWriter* lines = As<Image::IRLEImageWriter>(lw);
    EXPECT_INTERNAL_ERROR(lines->GetLineBuffer(-1), "gesso", 205);
    EXPECT_INTERNAL_ERROR(lines->GetLineBufferOfSize(0, -3), "gesso", 206);
    // The attempts above were refused, so row 0 is not taken here; setting an end, like the
    // release below, needs an open buffer first.
    EXPECT_INTERNAL_ERROR(lines->SetLineEnd(0, nullptr), "gesso", 207);
    EXPECT_INTERNAL_ERROR(lines->ReleaseLine(1), "gesso", 208);
}

TEST(ImageRows, ReadOnlyImagesGiveNoWriter)
{
    LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(4, 3, 300, 300, nullptr, nullptr);
    // Asking a filled or a lazy image for a writer gives a null pointer, not an error, so callers
    // have to test for it before use.
    EXPECT_TRUE(Services()->CreateFilledGrayImage(info.Ptr(), 9)->GetWriter().IsNull());
    EXPECT_TRUE(MakeLazyCopy(MakeRandomImage(Image::C_RGB, 4, 3, 1).Ptr())->GetWriter().IsNull());
    EXPECT_FALSE(Services()->CreateWritableBWImage(info.Ptr())->GetWriter().IsNull());
}

// Bitonal buffers: (w + 3) / 2 words pre-filled with the current line; release checks and packs the line.
TEST(ImageRows, BitonalLinesAreCheckedOnRelease)
{
    const int width = 9;
    struct CCase {
        const char* name;
        std::vector<int16_t> words;
        // The index just after the terminator pair, not of the terminator: for the four words 1,
        // 3, RLE_END, -1 the right value is 4.
        int endAt; // SetLineEnd at this index, -1 none
        // The number depends on how the end was found: 209 when SetLineEnd named it and it does
        // not fit, 210 when the release searched for the terminator itself.
        int line;  // expected internal error line, 0 none
    } cases[] = {
        {"empty", {Image::RLE_END, -1}, -1, 0},
        {"runs", {0, 2, 4, 9, Image::RLE_END, -1}, -1, 0},
        {"with end", {1, 3, Image::RLE_END, -1}, 4, 0},
        {"touching runs", {0, 2, 2, 4, Image::RLE_END, -1}, -1, 210},
        {"decreasing", {4, 6, 0, 2, Image::RLE_END, -1}, -1, 210},
        {"empty run", {3, 3, Image::RLE_END, -1}, -1, 210},
        {"beyond width", {5, 10, Image::RLE_END, -1}, -1, 210},
        {"negative", {-1, 2, Image::RLE_END, -1}, -1, 210},
        {"bad terminator", {1, 2, Image::RLE_END, 0}, -1, 210},
        {"end before terminator", {1, 3, Image::RLE_END, -1}, 2, 209},
        {"end past terminator", {1, 3, Image::RLE_END, -1, 0, 0}, 6, 209},
        {"odd end", {1, 3, Image::RLE_END, -1}, 3, 209},
    };
    for (const CCase& c : cases) {
        // Made anew for every case, because a case that passes replaces the line the next one
        // expects to find in its buffer.
        LObj::CPtr<Image::IImage> image = MakeBWImage({"#.#.#.#.#"});
        LObj::CPtr<LObj::IObject> w = image->GetWriter();
        Image::IRLEImageWriter* writer = As<Image::IRLEImageWriter>(w);
        int16_t* buffer = writer->GetLineBuffer(0);
        // The buffer arrives holding the row's current line, so a caller may change part of it
        // instead of writing it whole.
        EXPECT_EQ(LineText(buffer), "[0,1) [2,3) [4,5) [6,7) [8,9)") << c.name;
        // Wipes the old line's terminator. Width 9 gives 6 words, 12 values, all set to 0x5555;
        // without this a case with a bad terminator could be ended by a leftover one.
        std::fill(buffer, buffer + 2 * Image::MaxRLELineWords(width), int16_t(0x5555)); // no terminator left
        std::copy(c.words.begin(), c.words.end(), buffer);
        if (c.endAt >= 0) {
            // With no end set, the release finds the terminator by itself. Both ways must store
            // the same line, as the case \"with end\" checks.
            writer->SetLineEnd(0, buffer + c.endAt);
        }
        if (c.line == 0) {
            EXPECT_NO_REPORT(writer->ReleaseLine(0)) << c.name;
            std::vector<int16_t> expected(c.words.begin(), c.words.begin() + (c.endAt >= 0 ? c.endAt : c.words.size()));
            EXPECT_EQ(LineText(As<Image::IRLEImageReader>(image->GetReader())->GetLine(0)), LineText(expected.data()))
                << c.name;
        } else {
            EXPECT_INTERNAL_ERROR(writer->ReleaseLine(0), "gesso", c.line) << c.name;
        }
    }
}

// The line rule as written: coordinates strictly increasing within [0, width], then the terminator.
bool CoordinatesValid(const int16_t* words, int count, int width)
{
    // With count 0 the loop does not run and the empty line is valid. The words 0, 2, 2, 4 fail at
    // index 2, since a run that starts where the last one ended has to be written as one run.
    for (int i = 0; i < count; ++i) {
        if (words[i] < 0 || words[i] > width || (i > 0 && words[i] <= words[i - 1])) {
            return false;
        }
    }
    return true;
}

// The internal error line that releasing a buffer of capacity values should raise, 0 for none.
int ExpectedReleaseError(const std::vector<int16_t>& buffer, int endAt, int width)
{
    const int capacity = static_cast<int>(buffer.size());
    if (endAt >= 0) {
        // Checked before the buffer is indexed: an end of 0 would read buffer[-2], and one past
        // the capacity would read beyond the vector. The && keeps those reads from happening.
        const bool placed = endAt >= 2 && endAt % 2 == 0 && endAt <= capacity;
        return placed && buffer[endAt - 2] == Image::RLE_END && buffer[endAt - 1] == -1
                && CoordinatesValid(buffer.data(), endAt - 2, width)
            ? 0
            : 209;
    }
    // Moves in pairs, so a terminator counts only at an even index; one at an odd index is judged
    // as a coordinate. The first one met decides, and what follows it is not looked at.
    for (int i = 0; i + 1 < capacity; i += 2) {
        if (buffer[i] == Image::RLE_END) {
            return buffer[i + 1] == -1 && CoordinatesValid(buffer.data(), i, width) ? 0 : 210;
        }
    }
    // No terminator at an even index within the buffer, which the release must notice without
    // reading past the buffer's end.
    return 210;
}

TEST(ImageRows, LongBitonalLinesAreCheckedAtEveryPosition)
{
    const int width = 200;
    // For width 200 this is 101 words, 202 values: up to 100 runs and the terminator pair.
    const int capacity = 2 * Image::MaxRLELineWords(width);
    LObj::CPtr<Image::IImage> image = Services()->CreateWritableBWImage(width, 1, 300);
    // A fixed seed makes the trials the same on each run. One more or one fewer crt_rand call in
    // the loop shifts all later trials.
    crt_srand(11);
    int failures = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        // A valid line of up to 60 runs, then at most one fault somewhere in it.
        std::vector<int16_t> buffer(capacity, 0x5555);
        std::vector<bool> used(width + 1, false);
        const int runs = crt_rand() % 61;
        // Marks distinct coordinates until there are two for each run. At most 120 of the 201
        // possible ones are needed, so the loop finds enough; a coordinate drawn again adds 0.
        for (int picked = 0; picked < 2 * runs;) {
            const int c = crt_rand() % (width + 1);
            picked += used[c] ? 0 : 1;
            used[c] = true;
        }
        int n = 0;
        // Going through the marks in ascending order sorts the coordinates, so the line is valid
        // by construction, with n = 2 * runs values before its terminator.
        for (int c = 0; c <= width; ++c) {
            if (used[c]) {
                buffer[n++] = static_cast<int16_t>(c);
            }
        }
        buffer[n] = Image::RLE_END;
        buffer[n + 1] = -1;
        // An empty line has nothing to choose from and n = 0 would divide by zero, so at becomes
        // 0, which is then the place of the terminator.
        const int at = n > 0 ? crt_rand() % n : 0;
        // Case 0 leaves the line whole. The others need not break it: a coordinate moved up by 1
        // to 3 may still fit its gap, and an earlier terminator just shortens the line. That is
        // why the expected result is computed, not taken from the case number.
        switch (crt_rand() % 8) {
        case 1: buffer[at] = at > 0 ? buffer[at - 1] : -1; break;                // touching, or negative
        case 2: buffer[at] = static_cast<int16_t>(buffer[at] + 1 + crt_rand() % 3); break; // maybe not increasing
        case 3: buffer[n - (n > 0 ? 1 : 0)] = static_cast<int16_t>(width + 1); break; // beyond the width
        case 4: buffer[n + 1] = 0; break;                                        // bad terminator
        // With at = 4 the pair goes to indexes 5 and 6, where a search in steps of two does not
        // see it as a terminator. The case below puts it at 4 and 5, where it is seen.
        case 5: buffer[at | 1] = Image::RLE_END, buffer[(at | 1) + 1] = -1; break; // a terminator out of step
        case 6: buffer[at & ~1] = Image::RLE_END, buffer[(at & ~1) + 1] = -1; break; // an earlier terminator
        case 7: buffer[n] = 0x5555; break;                                       // none at all
        default: break;
        }
        const int endChoice = crt_rand() % 4;
        // For n = 6 the choices give -1, 6, 8 and 10. Only 8 fits the line as built, and the
        // largest possible value, 124, still lies inside the 202 values.
        const int endAt = endChoice == 0 ? -1 : n + 2 + (endChoice - 2) * 2; // none, 2 before, just past, 2 after

        LObj::CPtr<LObj::IObject> w = image->GetWriter(); // a fresh writer: its buffer is exactly the widest line
        Image::IRLEImageWriter* writer = As<Image::IRLEImageWriter>(w);
        int16_t* line = writer->GetLineBuffer(0);
        std::copy(buffer.begin(), buffer.end(), line);
        if (endAt >= 0) {
            writer->SetLineEnd(0, line + endAt);
        }
        const int expected = ExpectedReleaseError(buffer, endAt, width);
        if (endAt >= 0) { // the same line handed over whole, or written where reserved, is refused exactly when its
                          // release would be
            LObj::CPtr<LObj::IObject> other = image->GetWriter();
            Image::IRLEImageWriter* putter = As<Image::IRLEImageWriter>(other);
            const bool refused = RaisesInternalError([&] { putter->PutLine(0, buffer.data(), endAt); }, "gesso", 212);
            failures += refused == (expected != 0) ? 0 : 1;
            // Puts the same line by the second route, written into the reserved place. Both routes
            // report error 212, whichever of 209 and 210 a release would give.
            int16_t* place = putter->ReserveLine(0);
            std::copy(buffer.begin(), buffer.end(), place);
            const bool refusedInPlace = RaisesInternalError([&] { putter->PutReservedLine(0, place + endAt); }, "gesso", 212);
            failures += refusedInPlace == (expected != 0) ? 0 : 1;
        }
        if (expected != 0) {
            failures += RaisesInternalError([&] { writer->ReleaseLine(0); }, "gesso", expected) ? 0 : 1;
            // A refused line has nothing to read back, so the comparison of the stored row below
            // is left out.
            continue;
        }
        writer->ReleaseLine(0);
        int length = endAt;
        // Only runs when no end was set. It steps over pairs until the first terminator and sets
        // the length just past it; expected being 0 guarantees there is one, so the loop ends.
        for (int i = 0; length < 0; i += 2) {
            length = buffer[i] == Image::RLE_END ? i + 2 : -1;
        }
        const LObj::CPtr<LObj::IObject> r = image->GetReader();
        const std::vector<int16_t> kept(buffer.begin(), buffer.begin() + length);
        // The row must equal the line up to its own end, without the 0x5555 filler or whatever a
        // terminator in mid-line cut off.
        failures += LineText(As<Image::IRLEImageReader>(r)->GetLine(0)) == LineText(kept.data()) ? 0 : 1;
        As<Image::IRLEImageReader>(r)->ReleaseLine(0);
    }
    EXPECT_EQ(failures, 0);
}

// A line handed over whole: stored as given, or refused (nothing stored) when malformed or misplaced.
TEST(ImageRows, BitonalLinesHandedOverWholeAreCheckedAndStored)
{
    const int width = 9; // the widest line: 12 values
    const int16_t E = Image::RLE_END;
    const std::vector<int16_t> widest = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, E, -1};
    struct CCase {
        const char* name;
        std::vector<int16_t> words;
        // An explicit length contradicts the words on purpose: odd, too short, zero or stopping
        // before the terminator.
        int length; // -1: the words' own
        int line;   // expected internal error line, 0 none
    } cases[] = {
        {"empty", {E, -1}, -1, 0},
        {"runs", {0, 2, 4, 9, E, -1}, -1, 0},
        {"widest", widest, -1, 0},
        {"longer than the widest", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, E, -1}, -1, 212},
        {"odd length", {1, 3, E, -1}, 3, 212},
        {"too short", {E, -1}, 1, 212},
        {"nothing", {E, -1}, 0, 212},
        {"length before terminator", {1, 3, E, -1}, 2, 212},
        {"length past terminator", {1, 3, E, -1, 0, 0}, -1, 212},
        {"touching runs", {0, 2, 2, 4, E, -1}, -1, 212},
        {"decreasing", {4, 6, 0, 2, E, -1}, -1, 212},
        {"empty run", {3, 3, E, -1}, -1, 212},
        {"beyond width", {5, 10, E, -1}, -1, 212},
        {"negative", {-1, 2, E, -1}, -1, 212},
        {"bad terminator", {1, 2, E, 0}, -1, 212},
    };
    const std::string before = "[0,1) [2,3) [4,5) [6,7) [8,9)";
    for (const CCase& c : cases) {
        const int length = c.length >= 0 ? c.length : static_cast<int>(c.words.size());
        // A refused line must leave the row as it was, so the expected text is then the old
        // line's.
        const std::string expected = c.line == 0 ? LineText(c.words.data()) : before;
        // Written where reserved: the place holds the widest line, so a longer line ends past it.
        auto writeInPlace = [&](Image::IRLEImageWriter* writer, int y) {
            int16_t* place = writer->ReserveLine(y);
            // Copies at most the 12 values the place can hold. The 14-value case is cut here, and
            // only the end pointer passed below tells the writer that the line was longer.
            std::copy(c.words.begin(), c.words.begin() + std::min<size_t>(c.words.size(), widest.size()), place);
            writer->PutReservedLine(y, place + length);
        };
        LObj::CPtr<Image::IImage> image = MakeBWImage({"#.#.#.#.#"});
        LObj::CPtr<Image::IImage> reserved = MakeBWImage({"#.#.#.#.#"});
        LObj::CPtr<LObj::IObject> w = image->GetWriter(), rw = reserved->GetWriter();
        Image::IRLEImageWriter* writer = As<Image::IRLEImageWriter>(w);
        // A lazy image's second row goes into the store's own lines (the first makes room there).
        bool fetchedAgain = false;
        // The first fetch puts the case's line in row 1, and a later one puts a valid line there.
        // Whether a second fetch happens thus shows whether the first left anything in the store.
        const LObj::CPtr<Image::IImage> lazy = LazyBWImage(width, 2, [&](int, Image::IRLEImageWriter* fetchWriter) {
            fetchWriter->PutLine(0, widest.data(), 12);
            if (fetchedAgain) {
                fetchWriter->PutLine(1, widest.data(), 12);
                return;
            }
            // Set before the line is put, because a refused line throws out of the fetch and the
            // next call would otherwise repeat the bad one.
            fetchedAgain = true;
            writeInPlace(fetchWriter, 1);
        });
        if (c.line == 0) {
            EXPECT_NO_REPORT(writer->PutLine(0, c.words.data(), length)) << c.name;
            EXPECT_NO_REPORT(writeInPlace(As<Image::IRLEImageWriter>(rw), 0)) << c.name;
            EXPECT_EQ(RowText(lazy.Ptr(), 1), expected) << c.name;
        } else {
            EXPECT_INTERNAL_ERROR(writer->PutLine(0, c.words.data(), length), "gesso", c.line) << c.name;
            EXPECT_INTERNAL_ERROR(writeInPlace(As<Image::IRLEImageWriter>(rw), 0), "gesso", c.line) << c.name;
            // The error raised inside the fetch reaches the reader. The same read on the next line
            // then fetches again and gets the widest line, so the refused one was not remembered.
            EXPECT_INTERNAL_ERROR(RowText(lazy.Ptr(), 1), "gesso", c.line) << c.name;
            EXPECT_EQ(RowText(lazy.Ptr(), 1), LineText(widest.data())) << c.name; // refetched: nothing was kept
        }
        EXPECT_EQ(RowText(image.Ptr(), 0), expected) << c.name;
        EXPECT_EQ(RowText(reserved.Ptr(), 0), expected) << c.name;

        // Taken from another reader: the line up to its terminator, checked the same way.
        if (c.length < 0) {
            LObj::CPtr<Image::IImage> copied = MakeBWImage({"#.#.#.#.#"});
            LObj::CPtr<LObj::IObject> cw = copied->GetWriter();
            CWordsReader reader(c.words);
            // CopyLine gets no length and stops at the terminator, so the two zeros behind it in
            // \"length past terminator\" do no harm. That case alone is refused by PutLine but
            // accepted here.
            const bool bad = c.line != 0 && std::string(c.name) != "length past terminator";
            EXPECT_EQ(RaisesInternalError([&] { As<Image::IRLEImageWriter>(cw)->CopyLine(0, &reader, 5); }, "gesso", 212), bad)
                << c.name;
            // The source row has to be given back on both paths, after a copy and after a refusal.
            EXPECT_EQ(reader.taken, 0) << c.name;
            EXPECT_EQ(RowText(copied.Ptr(), 0), bad ? before : LineText(c.words.data())) << c.name;
        }
    }

    LObj::CPtr<Image::IImage> image = Services()->CreateWritableBWImage(width, 2, 300);
    LObj::CPtr<LObj::IObject> w = image->GetWriter();
    Image::IRLEImageWriter* writer = As<Image::IRLEImageWriter>(w);
    const int16_t line[] = {1, 3, E, -1};
    EXPECT_INTERNAL_ERROR(writer->PutLine(-1, line, 4), "gesso", 205);
    EXPECT_INTERNAL_ERROR(writer->PutLine(2, line, 4), "gesso", 205);
    EXPECT_INTERNAL_ERROR(writer->PutLine(0, nullptr, 4), "gesso", 212);
    // Opens a buffer on row 1, which blocks putting that row until it is released below; the put
    // after the release goes through.
    writer->GetLineBuffer(1);
    EXPECT_INTERNAL_ERROR(writer->PutLine(1, line, 4), "gesso", 211); // its buffer would overwrite the line
    writer->ReleaseLine(1);
    EXPECT_NO_REPORT(writer->PutLine(1, line, 4));
    EXPECT_NO_REPORT(writer->PutLine(1, widest.data(), 12)); // a row may be put again
    EXPECT_EQ(LineText(As<Image::IRLEImageReader>(image->GetReader())->GetLine(1)), LineText(widest.data()));

    // Reservations: one at a time, for the row they were made for, and never over a taken row.
    EXPECT_INTERNAL_ERROR(writer->ReserveLine(2), "gesso", 205);
    // No reservation is open yet, so the put is refused with 213, the number for a missing or
    // mismatched reservation, and not with 212 for a bad line.
    EXPECT_INTERNAL_ERROR(writer->PutReservedLine(0, nullptr), "gesso", 213);
    writer->GetLineBuffer(0);
    EXPECT_INTERNAL_ERROR(writer->ReserveLine(0), "gesso", 211);
    writer->ReleaseLine(0);
    int16_t* place = writer->ReserveLine(0);
    // The open reservation is for row 0 and does not serve row 1. The next line reserves row 0
    // again, so what follows does not depend on the state this leaves.
    EXPECT_INTERNAL_ERROR(writer->PutReservedLine(1, place), "gesso", 213);
    place = writer->ReserveLine(0);
    place[0] = E, place[1] = -1;
    writer->ReserveLine(1); // gives row 0's back unstored
    EXPECT_INTERNAL_ERROR(writer->PutReservedLine(0, place + 2), "gesso", 213);
    // The place holds 12 values, 24 bytes. An end at 6 bytes means 3 values, an odd length, and
    // one at 26 is a single value too far.
    for (const int bytes : {-4, 0, 6, 26}) { // before the place, at its start, within a run, past its end
        place = writer->ReserveLine(1);
        place[0] = E, place[1] = -1;
        // Goes through integers because forming a pointer before an array or beyond its end is
        // undefined in C++. The cast of -4 wraps round, and the addition then moves the address 4
        // bytes back.
        const uintptr_t end = reinterpret_cast<uintptr_t>(place) + static_cast<uintptr_t>(bytes);
        EXPECT_INTERNAL_ERROR(writer->PutReservedLine(1, reinterpret_cast<const int16_t*>(end)), "gesso", 212) << bytes;
    }
    EXPECT_EQ(RowText(image.Ptr(), 1), LineText(widest.data()));
    EXPECT_INTERNAL_ERROR(writer->CopyLine(0, nullptr, 0), "gesso", 214);
    // Row 2 does not exist and the reader is null; 205 shows that the row is checked before the
    // reader.
    EXPECT_INTERNAL_ERROR(writer->CopyLine(2, nullptr, 0), "gesso", 205);
}

// Lines taken from the image core's own images are copied unchecked, save against a narrower width.
TEST(ImageRows, BitonalLinesCopiedFromAnotherImageKeepTheirRunsInsideTheWidth)
{
    const LObj::CPtr<Image::IImage> wide = MakeBWImage({"..##....###.", "..##..###...", "............"});
    const LObj::CPtr<Image::IImage> filled = Services()->CreateFilledBWImage(12, 2, 300, Image::BWC_Black);
    LObj::CPtr<Image::IImage> narrow = MakeBWImage({"#.#.#.#.#"});
    LObj::CPtr<LObj::IObject> w = narrow->GetWriter(), r = wide->GetReader(), f = filled->GetReader();
    Image::IRLEImageWriter* writer = As<Image::IRLEImageWriter>(w);
    Image::IRLEImageReader* reader = As<Image::IRLEImageReader>(r);
    // The runs are [2,4) and [8,11). The first fits into width 9, but the line is refused as a
    // whole, not clipped; row 0 still has its old runs two lines on.
    EXPECT_INTERNAL_ERROR(writer->CopyLine(0, reader, 0), "gesso", 212); // [8,11) passes width 9
    EXPECT_INTERNAL_ERROR(writer->CopyLine(0, As<Image::IRLEImageReader>(f), 1), "gesso", 212);
    EXPECT_EQ(RowText(narrow.Ptr(), 0), "[0,1) [2,3) [4,5) [6,7) [8,9)");
    // The last run of row 1 is [6,9), which ends exactly at the target's width and is therefore
    // allowed.
    EXPECT_NO_REPORT(writer->CopyLine(0, reader, 1));
    EXPECT_EQ(RowText(narrow.Ptr(), 0), "[2,4) [6,9)");
    EXPECT_NO_REPORT(writer->CopyLine(0, reader, 2));
    // The empty line is copied as well and clears the runs that were there before.
    EXPECT_EQ(RowText(narrow.Ptr(), 0), "");
    // Counts the refused copy too: the take on the source row was given back although the copy
    // failed.
    EXPECT_EQ(Gesso::Test::GetHeldRowCount(wide.Ptr()), 0);

    LObj::CPtr<Image::IImage> wider = Services()->CreateWritableBWImage(40, 2, 300);
    LObj::CPtr<LObj::IObject> ww = wider->GetWriter();
    // Into a wider image the runs go over unchanged, and the columns past the source's 12 stay
    // white. Source and target rows need not match: row 0 goes to row 1 here.
    EXPECT_NO_REPORT(As<Image::IRLEImageWriter>(ww)->CopyLine(1, reader, 0));
    EXPECT_NO_REPORT(As<Image::IRLEImageWriter>(ww)->CopyLine(0, As<Image::IRLEImageReader>(f), 0));
    EXPECT_EQ(RowText(wider.Ptr(), 1), "[2,4) [8,11)");
    EXPECT_EQ(RowText(wider.Ptr(), 0), "[0,12)");
}

// Lines written where a lazy image's fetch reserved them pack the store as lines handed over whole do, whatever
// else the fetch stores between a reservation and its line.
TEST(ImageRows, LinesWrittenWhereReservedPackLikeLinesHandedOver)
{
    const int width = 200, height = 3000;
    std::vector<std::vector<int16_t>> lines(height);
    crt_srand(5);
    for (std::vector<int16_t>& line : lines) {
        // A line starts at 0 to 6 and goes on after each run with a chance of 8 in 9, so lengths
        // vary a lot and the lines fill the store unevenly. Testing x first keeps a run from
        // starting in the last column.
        for (int x = crt_rand() % 7; x + 1 < width && crt_rand() % 9 != 0; x += 2 + crt_rand() % 9) {
            line.push_back(static_cast<int16_t>(x));
            // The end stays below the width: at x = 198 min(4, 1) is 1, the remainder is 0 and the
            // run is [198,199). min cannot give 0, since the loop requires x + 1 < width.
            line.push_back(static_cast<int16_t>(x + 1 + crt_rand() % std::min(4, width - x - 1)));
            // Moves x to the end of the run, so the loop's step of 2 to 10 is measured from there
            // and leaves a gap of at least 2 pixels.
            x = line.back();
        }
        line.push_back(Image::RLE_END);
        line.push_back(-1);
    }
    auto put = [&](Image::IRLEImageWriter* writer, int y) {
        writer->PutLine(y, lines[y].data(), static_cast<int>(lines[y].size()));
    };
    // The three steps of the in-place route. The writer learns the line's length only from the end
    // pointer, so it can keep the words used and take back the rest of the place.
    auto reserve = [&](Image::IRLEImageWriter* writer, int y) {
        int16_t* place = writer->ReserveLine(y);
        std::copy(lines[y].begin(), lines[y].end(), place);
        writer->PutReservedLine(y, place + lines[y].size());
    };
    // Strips of three rows: the middle one's line stored while the first one's reservation is open.
    auto interleaved = [&](Image::IRLEImageWriter* writer, int y) {
        int16_t* place = writer->ReserveLine(y);
        std::copy(lines[y].begin(), lines[y].end(), place);
        if (y + 1 < height) {
            // Reserving row y + 1 gives back the open reservation of y, as a writer has one at a
            // time. The words written for y are lost with it, which is why y is reserved and
            // copied again below.
            reserve(writer, y + 1);
        }
        place = writer->ReserveLine(y); // the first reservation was given back
        std::copy(lines[y].begin(), lines[y].end(), place);
        if (y + 2 < height) {
            // Handing over a whole line does not end a reservation, unlike reserving another row.
            // The place of y must stay good while row y + 2 is stored.
            put(writer, y + 2);
        }
        writer->PutReservedLine(y, place + lines[y].size());
    };
    auto strip = [](std::function<void(Image::IRLEImageWriter*, int)> write, int step) {
        // Turns the row asked for into the first of its strip: with step 3, row 7 becomes 6 and
        // the fetch stores 6, 7 and 8. With step 1 a row stands for itself.
        return [write, step](int row, Image::IRLEImageWriter* writer) { write(writer, row - row % step); };
    };
    const LObj::CPtr<Image::IImage> handed = LazyBWImage(width, height, strip(put, 1));
    const LObj::CPtr<Image::IImage> reserved = LazyBWImage(width, height, strip(reserve, 1));
    // One reservation a strip may be given back too late to be reused. The bound below allows 202
    // values, 404 bytes, for each of the 1000 strips, so 404000 bytes and 65536 on top.
    const LObj::CPtr<Image::IImage> mixed = LazyBWImage(width, height, strip(interleaved, 3));
    int mismatches = 0;
    // The three images are read in step from the top, so each strip is fetched at its first row,
    // and its other two rows must come from what that fetch stored.
    for (int y = 0; y < height; ++y) {
        const std::string expected = LineText(lines[y].data());
        mismatches += RowText(handed.Ptr(), y) == expected ? 0 : 1;
        mismatches += RowText(reserved.Ptr(), y) == expected ? 0 : 1;
        mismatches += RowText(mixed.Ptr(), y) == expected ? 0 : 1;
    }
    EXPECT_EQ(mismatches, 0);
    // Equal sizes mean that a reservation costs no more than its line once it is put: the unused
    // rest of the widest place goes back to the store.
    EXPECT_EQ(Gesso::Test::GetImageMemoryBytes(reserved.Ptr()), Gesso::Test::GetImageMemoryBytes(handed.Ptr()));
    // What the interleaving gave back late is waste, never more than the reservations.
    EXPECT_LE(Gesso::Test::GetImageMemoryBytes(mixed.Ptr()), Gesso::Test::GetImageMemoryBytes(handed.Ptr())
        + height / 3 * 2 * Image::MaxRLELineWords(width) * sizeof(int16_t) + 65536);
}

// A reservation not put is not stored: a lazy row asked for stays missing, a writable row keeps its line.
TEST(ImageRows, ReservedLinesNeverPutAreNotStored)
{
    const LObj::CPtr<Image::IImage> lazy = LazyBWImage(9, 1, [](int row, Image::IRLEImageWriter* writer) {
        // Writes a valid line into the place and returns without PutReservedLine. The words alone
        // do not count, so after the fetch the row is still missing and the read fails with 302.
        int16_t* place = writer->ReserveLine(row);
        place[0] = 1, place[1] = 2, place[2] = Image::RLE_END, place[3] = -1;
    });
    EXPECT_INTERNAL_ERROR(RowText(lazy.Ptr(), 0), "gesso", 302);

    LObj::CPtr<Image::IImage> image = MakeBWImage({"#.#.#.#.#"});
    {
        LObj::CPtr<LObj::IObject> w = image->GetWriter();
        // The writer goes at the end of this block with its reservation open. That differs from a
        // buffer of GetLineBuffer, which is committed when its writer goes.
        int16_t* place = As<Image::IRLEImageWriter>(w)->ReserveLine(0);
        place[0] = 1, place[1] = 2, place[2] = Image::RLE_END, place[3] = -1;
    }
    EXPECT_EQ(RowText(image.Ptr(), 0), "[0,1) [2,3) [4,5) [6,7) [8,9)");
}

TEST(ImageRows, BitonalBuffersHoldTheWidestLineAndGrowOnRequest)
{
    // Width 1 needs two words: one run and the terminator.
    LObj::CPtr<Image::IImage> narrow = Services()->CreateWritableBWImage(1, 1, 300);
    LObj::CPtr<LObj::IObject> nw = narrow->GetWriter();
    int16_t* line = As<Image::IRLEImageWriter>(nw)->GetLineBuffer(0);
    const int16_t widest[] = {0, 1, Image::RLE_END, -1};
    // Fills the buffer to its last value: for width 1 there is room for one run and the
    // terminator, four values, and a black pixel needs them all.
    std::copy(widest, widest + 4, line);
    As<Image::IRLEImageWriter>(nw)->ReleaseLine(0);
    EXPECT_IMAGE_ART(narrow.Ptr(), {"#"});

    // A buffer asked larger keeps what was written; the widest line of width 20 fits in 11 words.
    LObj::CPtr<Image::IImage> image = Services()->CreateWritableBWImage(20, 1, 300);
    LObj::CPtr<LObj::IObject> w = image->GetWriter();
    Image::IRLEImageWriter* writer = As<Image::IRLEImageWriter>(w);
    int16_t* buffer = writer->GetLineBuffer(0);
    buffer[0] = 3;
    buffer[1] = 5;
    buffer[2] = Image::RLE_END;
    buffer[3] = -1;
    // A second take of the same row with room for more. The buffer may have moved, so the old
    // pointer is replaced by the returned one before anything else is written.
    buffer = writer->GetLineBufferOfSize(0, 400);
    EXPECT_EQ(LineText(buffer), "[3,5)");
    // Ten runs of one pixel, [0,1) to [18,19), make 20 values, and the terminator brings them to
    // 22, the 11 words of the widest line.
    for (int k = 0; k < 10; ++k) {
        buffer[2 * k] = static_cast<int16_t>(2 * k);
        buffer[2 * k + 1] = static_cast<int16_t>(2 * k + 1);
    }
    buffer[20] = Image::RLE_END;
    buffer[21] = -1;
    // Set on the buffer returned last. The end lies after 22 values, although the buffer has been
    // asked to hold far more.
    writer->SetLineEnd(0, buffer + 22);
    writer->ReleaseLine(0);
    writer->ReleaseLine(0); // two takes, two releases
    EXPECT_IMAGE_ART(image.Ptr(), {"#.#.#.#.#.#.#.#.#.#."});
}

TEST(ImageRows, BitonalBuffersLeftTakenAreCommittedWhenTheWriterGoes)
{
    LObj::CPtr<Image::IImage> image = Services()->CreateWritableBWImage(6, 2, 300);
    {
        LObj::CPtr<LObj::IObject> w = image->GetWriter();
        // Left taken on purpose: the block ends without a release, and destroying the writer has
        // to store the line. Row 0 was not touched and stays white.
        int16_t* buffer = As<Image::IRLEImageWriter>(w)->GetLineBuffer(1);
        const int16_t runs[] = {1, 4, Image::RLE_END, -1};
        std::copy(runs, runs + 4, buffer);
    }
    EXPECT_IMAGE_ART(image.Ptr(), {"......", ".###.."});
}

TEST(ImageRows, EmptyImagesHaveNoRowsOrEmptyRows)
{
    LObj::CPtr<Image::IImage> tall = Services()->CreateWritableGrayImage(0, 5, 300, 4);
    LObj::CPtr<LObj::IObject> r = tall->GetReader();
    // A row without pixels still has an address, so callers need not treat null as a special case
    // for width 0.
    EXPECT_NE(As<Image::IGrayImageReader>(r)->GetLine(4), nullptr);
    LObj::CPtr<Image::IImage> flat = Services()->CreateWritableBWImage(5, 0, 300);
    LObj::CPtr<LObj::IObject> fr = flat->GetReader();
    EXPECT_INTERNAL_ERROR(As<Image::IRLEImageReader>(fr)->GetLine(0), "gesso", 201);
    // A negative size is a mistake of the calling code and raises an internal error, whereas the
    // sizes below are too large and raise a check error that carries the size as text.
    EXPECT_INTERNAL_ERROR(Services()->CreateWritableGrayImage(-1, 5, 300, 4), "gesso", 120);
    // Bitonal rows keep their coordinates, up to the width itself, in int16_t, so 40000 could not
    // be written. Their width limit is thus lower than that of gray and colour rows; the last line
    // shows 32766 accepted.
    EXPECT_CHECK_ERROR(Services()->CreateWritableBWImage(40000, 5, 300), L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", L"40000 x 5");
    // The limit of the file loader holds for every image: 1 GiB of pixels, sides up to 65535.
    EXPECT_CHECK_ERROR(Services()->CreateWritableGrayImage(65536, 1, 300, 4), L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", L"65536 x 1");
    // Both sides are allowed by themselves. The pixels take 65535 * 5462 * 3 = 1073856510 bytes,
    // just over the 1073741824 of 1 GiB; one row fewer would be under it.
    EXPECT_CHECK_ERROR(Services()->CreateWritableRGBImage(65535, 5462, 300, 4), L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG",
        L"65535 x 5462");
    // A filled image keeps only one row in memory, yet the limit goes by the size it stands for,
    // so 1 x 65536 is refused as well.
    EXPECT_CHECK_ERROR(Services()->CreateFilledGrayImage(Services()->CreateImageInfo(1, 65536, 300, 300, nullptr, nullptr).Ptr(), 0),
        L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", L"1 x 65536");
    EXPECT_EQ(Services()->CreateWritableBWImage(32766, 2, 300)->GetImageInfo()->GetWidth(), 32766);
}

TEST(ImageRows, FilledImagesShareOneRow)
{
    LObj::CPtr<Image::IImageInfo> info = Services()->CreateImageInfo(3, 1000, 300, 300, nullptr, nullptr);
    const Image::CColor colour = Image::CColor::FromBGR(1, 2, 3);
    // Built pixel by pixel without the filled image's help, in the order B, G, R of FromBGR, so a
    // swap of channels would show.
    CPixels expected = MakePixels(Image::C_RGB, 3, 1000);
    for (size_t i = 0; i < expected.Data.size(); i += 3) {
        expected.Data[i] = 1;
        expected.Data[i + 1] = 2;
        expected.Data[i + 2] = 3;
    }
    EXPECT_SAME_PIXELS(ReadPixels(Services()->CreateFilledRGBImage(info.Ptr(), colour).Ptr()), expected);
    // Stored in full, 3 x 1000 gray pixels would take at least 3000 bytes. Staying below 1000,
    // with the bookkeeping included, shows that the rows share their storage.
    EXPECT_LT(Gesso::Test::GetImageMemoryBytes(Services()->CreateFilledGrayImage(info.Ptr(), 9).Ptr()), 1000u);
    EXPECT_IMAGE_ART(Services()->CreateFilledBWImage(4, 2, 300, Image::BWC_Black).Ptr(), {"####", "####"});
    EXPECT_IMAGE_ART(Services()->CreateFilledBWImage(4, 1, 300, Image::BWC_White).Ptr(), {"...."});
    // The colour is one of two named constants, and a number that is neither is refused instead of
    // being taken for black or white.
    EXPECT_INTERNAL_ERROR(Services()->CreateFilledBWImage(4, 1, 300, 2), "gesso", 404);
}

} // namespace

namespace {

// Checks the test helpers themselves: with width 0 there are no pixel bytes to count rows from, so
// the height of 3 has to be carried separately through making and reading.
TEST(ImageRows, FixturesMakeAndReadImagesOfZeroWidth)
{
    LObj::CPtr<Image::IImage> image = TestSupport::MakeGrayImage(0, 3, {});
    EXPECT_EQ(image->GetImageInfo()->GetHeight(), 3);
    EXPECT_EQ(TestSupport::ReadPixels(image.Ptr()).Height, 3);
}

} // namespace
