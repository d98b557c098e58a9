// Image files: every format and colority saved and loaded back, and the file conventions on hand-made files.
#include <cstdlib>
#include <thread>
#include <gesso/test_hooks.h>
#include "imagefile_helpers.h"

using namespace ImageFileTest;

namespace {

// One row of the table that drives EveryFormatAndColority. colority is what gets saved and
// loadedColority what has to come back; they differ for bw.jpg, where C_BW goes in and C_Gray
// comes out. exact chooses between a byte comparison and a tolerance, and a false value also asks
// for a smooth picture.
struct CRoundTrip {
    const char* file;
    int colority;
    int loadedColority;
    bool exact;
    // False for the PNM family, where the test expects the default 300 after a load in place of
    // the saved 200 x 150.
    bool keepsResolution;
};

// Takes the bytes by value, so the caller's vector keeps its length. A size above the length would
// pad with zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Mean and largest difference of two pictures of one size and colority.
void Differences(const CPicture& a, const CPicture& b, double& mean, int& largest)
{
    double sum = 0;
    largest = 0;
    // Indexes b by a's length, so b must hold at least as many bytes; the caller has asserted
    // equal colority, width and height before it gets here.
    for (size_t i = 0; i < a.Data.size(); i++) {
        const int d = std::abs(a.Data[i] - b.Data[i]);
        sum += d;
        largest = std::max(largest, d);
    }
    // An empty picture would divide 0 by 0 and give NaN, which fails every comparison, so its mean
    // is set to 0.
    mean = a.Data.empty() ? 0 : sum / a.Data.size();
}

TEST(ImageFileRoundTrip, EveryFormatAndColority)
{
    const CRoundTrip cases[] = {
        {"bw.pnm", Image::C_BW, Image::C_BW, true, false},
        {"gray.pnm", Image::C_Gray, Image::C_Gray, true, false},
        {"rgb.pnm", Image::C_RGB, Image::C_RGB, true, false},
        {"bw.PBM", Image::C_BW, Image::C_BW, true, false},
        {"gray.pgm", Image::C_Gray, Image::C_Gray, true, false},
        {"rgb.ppm", Image::C_RGB, Image::C_RGB, true, false},
        {"bw.png", Image::C_BW, Image::C_BW, true, true},
        {"gray.png", Image::C_Gray, Image::C_Gray, true, true},
        {"rgb.Png", Image::C_RGB, Image::C_RGB, true, true},
        {"bw.tif", Image::C_BW, Image::C_BW, true, true},
        {"gray.tiff", Image::C_Gray, Image::C_Gray, true, true},
        {"rgb.TIF", Image::C_RGB, Image::C_RGB, true, true},
        {"gray.jpg", Image::C_Gray, Image::C_Gray, false, true},
        {"rgb.jpeg", Image::C_RGB, Image::C_RGB, false, true},
        {"bw.jpg", Image::C_BW, Image::C_Gray, false, true},
    };
    LObj::CPtr<Image::IImageFileServices> files = FileServices();
    unsigned seed = 1;
    for (const auto& c : cases) {
        // The widths cover both cases of bit packing: 64 pixels fill 8 bytes exactly, while 13
        // leaves 5 bits in a second byte and 203 leaves 3 bits in a 26th.
        for (const auto& size : {std::pair<int, int>(1, 1), {13, 7}, {64, 33}, {203, 41}}) {
            SCOPED_TRACE(std::string(c.file) + " " + std::to_string(size.first) + "x" + std::to_string(size.second));
            CPicture picture = RandomPicture(c.colority, size.first, size.second, seed++, !c.exact);
            // The two resolutions differ from each other, so swapped axes would show, and from
            // 300, so a value that was kept can be told from the default.
            picture.XResolution = 200;
            picture.YResolution = 150;
            // The four sizes of a case share one file name, so a save must also fully replace the
            // larger or smaller file of the round before.
            const std::wstring path = Wide(TempPath(c.file));
            LObj::CPtr<Image::IImage> image = MakeImage(picture);
            files->SaveImage(image.Ptr(), path);
            LObj::CPtr<Image::IImage> read = files->LoadImage(path);
            // Saving and loading give back every row they take.
            EXPECT_EQ(0, Gesso::Test::GetHeldRowCount(image.Ptr()));
            EXPECT_EQ(0, Gesso::Test::GetHeldRowCount(read.Ptr()));
            const CPicture loaded = ReadPicture(read.Ptr());
            // These are assertions, not expectations, because the byte-by-byte comparison further
            // down makes sense only for pictures of one shape.
            ASSERT_EQ(c.loadedColority, loaded.Colority);
            ASSERT_EQ(picture.Width, loaded.Width);
            ASSERT_EQ(picture.Height, loaded.Height);
            EXPECT_EQ(c.keepsResolution ? 200 : 300, loaded.XResolution);
            EXPECT_EQ(c.keepsResolution ? 150 : 300, loaded.YResolution);
            if (c.exact) {
                EXPECT_EQ(picture.Data, loaded.Data);
                continue;
            }
            CPicture expected = picture;
            if (c.colority == Image::C_BW) {
                // Written as gray: black is ink 255.
                for (uint8_t& v : expected.Data) {
                    v = v != 0 ? 255 : 0;
                }
            }
            double mean;
            int largest;
            Differences(expected, loaded, mean, largest);
            // Bitonal pictures have hard edges, which JPEG blurs, so they get a wider mean and no
            // limit on a single pixel. The smooth gray and colour ones must also stay below a
            // difference of 40 everywhere.
            EXPECT_LT(mean, c.colority == Image::C_BW ? 12.0 : 3.0);
            if (c.colority != Image::C_BW) {
                EXPECT_LT(largest, 40);
            }
        }
    }
}

// A bitonal TIFF is written with Group 4 compression, as white-is-zero, and reads back exactly.
TEST(ImageFileRoundTrip, BitonalTiffIsGroup4)
{
    // A page-like picture: bars and blocks with a sprinkle of lone pixels.
    CPicture picture = RandomPicture(Image::C_BW, 1700, 90, 4);
    for (int y = 0; y < picture.Height; y++) {
        for (int x = 0; x < picture.Width; x++) {
            uint8_t& v = picture.Data[static_cast<size_t>(y) * picture.Width + x];
            // The first term draws bars 9 pixels wide every 36 columns, broken for 6 rows out of
            // 18. The second is a solid block over columns 1001 to 1299 from row 41 down. The
            // third keeps a random black pixel only where 7x + 13y divides by 97, which leaves
            // isolated dots.
            v = ((x / 9) % 4 == 0 && (y / 6) % 3 != 0) || (x > 1000 && x < 1300 && y > 40) || (v != 0 && (x * 7 + y * 13) % 97 == 0);
        }
    }
    // A full black row, a full white row and a lone pixel at each end.
    for (int x = 0; x < picture.Width; x++) {
        // Has to come after the loop above, which writes every pixel and would undo these edge
        // rows. Index x lies in row 0, Width + x in row 1, and the two lone pixels below are the
        // first and last of row 2.
        picture.Data[x] = 1;
        picture.Data[picture.Width + x] = 0;
    }
    picture.Data[2 * picture.Width] = 1;
    picture.Data[3 * picture.Width - 1] = 1;
    picture.XResolution = picture.YResolution = 600;
    const std::string path = TempPath("g4.tif");
    FileServices()->SaveImage(MakeImage(picture).Ptr(), Wide(path));
    // The raw bytes are needed for the tag checks: a load gives the same pixels whichever
    // compression or photometric the file uses, so it could not show them.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(4, TiffTag(bytes, 259));  // compression: CCITT Group 4
    EXPECT_EQ(0, TiffTag(bytes, 262));  // photometric: min-is-white
    EXPECT_EQ(1, TiffTag(bytes, 258));  // one bit per sample
    // Far smaller than the raw bits.
    EXPECT_LT(bytes.size(), static_cast<size_t>(picture.Width / 8 * picture.Height));
    const CPicture loaded = ReadPicture(FileServices()->LoadImage(Wide(path)).Ptr());
    EXPECT_EQ(Image::C_BW, loaded.Colority);
    EXPECT_EQ(600, loaded.XResolution);
    EXPECT_EQ(picture.Data, loaded.Data);
}

// The codecs keep no shared state: files load on several threads at once with the same result.
TEST(ImageFileRoundTrip, ParallelLoads)
{
    LObj::CPtr<Image::IImageFileServices> files = FileServices();
    std::vector<std::string> paths;
    std::vector<CPicture> expected;
    const struct {
        const char* name;
        int colority;
    } kinds[] = {{"p.png", Image::C_RGB}, {"p.tif", Image::C_BW}, {"p.jpg", Image::C_Gray}, {"p.pgm", Image::C_Gray}};
    for (const auto& k : kinds) {
        paths.push_back(TempPath(k.name));
        files->SaveImage(MakeImage(RandomPicture(k.colority, 150, 60, 21, true)).Ptr(), Wide(paths.back()));
        // The reference is what a load on one thread gave, not the picture that was saved, since
        // the JPEG changes pixels. The threads are then compared with that.
        expected.push_back(ReadPicture(files->LoadImage(Wide(paths.back())).Ptr()));
    }
    // Damaged copies too, so that error handlers run side by side.
    for (size_t i = 0; i < 3; i++) {
        // Only the first three files get a damaged copy. Those copies land at indexes 4 to 6 of
        // paths, past the four entries of expected, and the threads tell damaged from intact by
        // that boundary.
        std::vector<uint8_t> bytes = ReadBytes(paths[i]);
        bytes.resize(bytes.size() / 2);
        paths.push_back(TempPath(std::string("cut-") + kinds[i].name));
        WriteBytes(paths.back(), bytes);
    }
    // One counter a thread, sized before the threads start, so they write to separate elements and
    // need no lock.
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        // t is captured by value because the loop goes on changing it while the thread runs; the
        // rest is shared by reference and only read, apart from the thread's own counter.
        threads.emplace_back([&, t] {
            LObj::CPtr<Image::IImageFileServices> own = FileServices();
            for (int round = 0; round < 20; round++) {
                for (size_t i = 0; i < paths.size(); i++) {
                    try {
                        const CPicture got = ReadPicture(own->LoadImage(Wide(paths[i])).Ptr());
                        // A damaged file that loads is a failure. The order of the test matters:
                        // for i = 5 the first half is already true, so expected[5], which does not
                        // exist, is not touched.
                        failures[t] += i >= expected.size() || got.Data != expected[i].Data;
                    } catch (const LObj::CCheckError&) {
                        // The mirror case: a check error is right for a damaged file and a failure
                        // for an intact one. An exception of another type would leave the thread's
                        // function and end the program.
                        failures[t] += i < expected.size();
                    }
                }
            }
        });
    }
    // The counters may be read only after the joins, and a std::thread destroyed while joinable
    // terminates the program.
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(std::vector<int>(8, 0), failures);
}

// Resolutions survive the unit conversions of each format; 0 is left out and reads back as the default.
TEST(ImageFileRoundTrip, Resolutions)
{
    LObj::CPtr<Image::IImageFileServices> files = FileServices();
    for (const char* name : {"r.png", "r.tif", "r.jpg"}) {
        // PNG counts whole pixels per metre, so 299 dpi is 11771.65 there; stored as 11772 it
        // comes back as 299.01 and must be rounded to give 299. The neighbour 300 shows that the
        // two do not merge.
        for (int dpi : {72, 96, 299, 300, 1200, 0}) {
            CPicture picture = RandomPicture(Image::C_Gray, 9, 5, 3, true);
            picture.XResolution = dpi;
            // One more than the horizontal value, so that swapped axes fail, except for 0, where
            // both have to be absent for the default to apply to both.
            picture.YResolution = dpi == 0 ? 0 : dpi + 1;
            const std::wstring path = Wide(TempPath(name));
            files->SaveImage(MakeImage(picture).Ptr(), path);
            const CPicture loaded = ReadPicture(files->LoadImage(path).Ptr());
            EXPECT_EQ(dpi == 0 ? 300 : dpi, loaded.XResolution) << name << " " << dpi;
            EXPECT_EQ(dpi == 0 ? 300 : dpi + 1, loaded.YResolution) << name << " " << dpi;
        }
    }
}

// Files hold brightness and R, G, B; memory holds ink and B, G, R; a bitonal file's black bits are the runs.
TEST(ImageFileConventions, HandMadeFiles)
{
    // Gray values are inverted on loading. In t.png the byte 0x1B holds the 2-bit samples 0, 1, 2,
    // 3, brightness 0, 85, 170, 255, so ink 255, 170, 85, 0. In y.tif the sample 8 of 15 is
    // brightness 136 and ink 119.
    struct {
        const char* name;
        // The bitonal cases share one line, black at 0, 2 and 9. Where 1 is black it is 0xA0 0x40;
        // where 1 is bright it is the inverse, 0x5F 0xBF. The last 6 bits are padding and must not
        // turn into pixels.
        std::vector<uint8_t> bytes;
        int colority;
        std::vector<uint8_t> memory; // bitonal: 1 = black
    } cases[] = {
        {"a.pgm", {'P', '5', ' ', '3', ' ', '1', ' ', '2', '5', '5', '\n', 0, 200, 255}, Image::C_Gray, {255, 55, 0}},
        {"b.pgm", {'P', '2', '\n', '#', 'c', '\n', '2', ' ', '1', '\n', '1', '5', '\n', '0', ' ', '1', '5'},
            Image::C_Gray, {255, 0}}, // maximum 15 scales to 255
        {"c.ppm", {'P', '6', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 10, 20, 30}, Image::C_RGB, {30, 20, 10}},
        {"d.pnm", {'P', '3', ' ', '1', ' ', '1', ' ', '2', '5', '5', ' ', '1', ' ', '2', ' ', '3'}, Image::C_RGB,
            {3, 2, 1}},
        {"e.pbm", {'P', '1', '\n', '5', ' ', '1', '\n', '1', '0', '0', '1', '1'}, Image::C_BW, {1, 0, 0, 1, 1}},
        {"f.pbm", {'P', '4', '\n', '1', '0', ' ', '1', '\n', 0xA0, 0x40}, Image::C_BW, {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"g.pgm", {'P', '5', ' ', '2', ' ', '1', ' ', '6', '5', '5', '3', '5', '\n', 0xFF, 0xFF, 0x00, 0x10},
            Image::C_Gray, {0, 255}}, // 16-bit samples
        {"h.png", HandMadePng(0, 3, 1, {0, 200, 255}), Image::C_Gray, {255, 55, 0}},
        {"i.png", HandMadePng(2, 1, 1, {10, 20, 30}), Image::C_RGB, {30, 20, 10}},
        {"j.png", HandMadePng(0, 10, 1, {0x5F, 0xBF}, 1), Image::C_BW, {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        // Alpha dropped, 16 bits cut to the high byte, palettes expanded or, black and white, bitonal.
        {"p.png", HandMadePng(4, 2, 1, {0, 9, 200, 255}), Image::C_Gray, {255, 55}},
        {"q.png", HandMadePng(6, 1, 1, {10, 20, 30, 0}), Image::C_RGB, {30, 20, 10}},
        {"r.png", HandMadePng(0, 2, 1, {0x12, 0x34, 0xC8, 0x00}, 16), Image::C_Gray, {0xED, 55}},
        {"s.png", HandMadePng(2, 1, 1, {0x0A, 0xFF, 0x14, 0x00, 0x1E, 0x77}, 16), Image::C_RGB, {30, 20, 10}},
        {"t.png", HandMadePng(0, 4, 1, {0x1B}, 2), Image::C_Gray, {255, 170, 85, 0}},
        {"u.png", HandMadePng(3, 10, 1, {0xA0, 0x40}, 1, {255, 255, 255, 0, 0, 0}), Image::C_BW,
            {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"v.png", HandMadePng(3, 2, 1, {0x40}, 1, {255, 0, 0, 0, 0, 255}), Image::C_RGB, {0, 0, 255, 255, 0, 0}},
        {"k.tif", HandMadeTiff(3, 1, 1, 8, 1, {0, 200, 255}), Image::C_Gray, {255, 55, 0}},  // min-is-black
        {"l.tif", HandMadeTiff(3, 1, 0, 8, 1, {0, 200, 255}), Image::C_Gray, {0, 200, 255}}, // min-is-white
        {"m.tif", HandMadeTiff(1, 1, 2, 8, 3, {10, 20, 30}), Image::C_RGB, {30, 20, 10}},
        {"n.tif", HandMadeTiff(10, 1, 0, 1, 1, {0xA0, 0x40}), Image::C_BW, {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"o.tif", HandMadeTiff(10, 1, 1, 1, 1, {0x5F, 0xBF}), Image::C_BW, {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"x.tif", HandMadeTiff(2, 1, 1, 16, 1, {0x34, 0x12, 0x00, 0xC8}), Image::C_Gray, {0xED, 55}},
        // 4-bit gray goes through libtiff's RGBA reader.
        {"y.tif", HandMadeTiff(4, 1, 1, 4, 1, {0x0F, 0x80}), Image::C_Gray, {255, 0, 119, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(c.name);
        WriteBytes(path, c.bytes);
        const CPicture loaded = ReadPicture(FileServices()->LoadImage(Wide(path)).Ptr());
        EXPECT_EQ(c.colority, loaded.Colority);
        EXPECT_EQ(c.memory, loaded.Data);
    }

    // And written back: file bytes are brightness and R, G, B; black bits are ink.
    const struct {
        const char* name;
        int colority;
        int width;
        std::vector<uint8_t> memory;
        // The whole file is compared, so the header's exact spacing and line breaks are pinned
        // along with the samples.
        std::vector<uint8_t> file;
    } written[] = {
        {"w.pnm", Image::C_Gray, 3, {255, 55, 0}, {'P', '5', '\n', '3', ' ', '1', '\n', '2', '5', '5', '\n', 0, 200, 255}},
        {"w.ppm", Image::C_RGB, 1, {30, 20, 10}, {'P', '6', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 10, 20, 30}},
        {"w.pbm", Image::C_BW, 10, {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}, {'P', '4', '\n', '1', '0', ' ', '1', '\n', 0xA0, 0x40}},
    };
    for (const auto& w : written) {
        CPicture picture;
        picture.Colority = w.colority;
        picture.Width = w.width;
        picture.Height = 1;
        picture.Data = w.memory;
        FileServices()->SaveImage(MakeImage(picture).Ptr(), Wide(TempPath(w.name)));
        EXPECT_EQ(w.file, ReadBytes(TempPath(w.name))) << w.name;
    }
}

// An interlaced PNG gives the same pixels as the plain one.
TEST(ImageFileConventions, InterlacedPng)
{
    const CPicture picture = RandomPicture(Image::C_RGB, 19, 13, 8);
    std::vector<uint8_t> samples(picture.Data.size());
    // The picture is B, G, R and the PNG needs R, G, B, so bytes 0 and 2 of each pixel change
    // places. With 19 x 13 pixels there are 741 bytes, a multiple of 3.
    for (size_t i = 0; i < samples.size(); i += 3) {
        samples[i] = picture.Data[i + 2];
        samples[i + 1] = picture.Data[i + 1];
        samples[i + 2] = picture.Data[i];
    }
    const std::string path = TempPath("interlaced.png");
    WriteBytes(path, HandMadePng(2, picture.Width, picture.Height, samples, 8, {}, true));
    const CPicture loaded = ReadPicture(FileServices()->LoadImage(Wide(path)).Ptr());
    EXPECT_EQ(Image::C_RGB, loaded.Colority);
    EXPECT_EQ(picture.Data, loaded.Data);
    // The blocks are stored uncompressed, so the file is longer than its 741 sample bytes and a
    // cut at 300 falls before the end of the picture. Such a file must raise a check error, not
    // load partly.
    WriteBytes(path, Cut(HandMadePng(2, picture.Width, picture.Height, samples, 8, {}, true), 300));
    EXPECT_THROW(FileServices()->LoadImage(Wide(path)), LObj::CCheckError);
}

} // namespace
