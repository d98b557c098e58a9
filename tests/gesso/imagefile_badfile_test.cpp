// Image files that cannot be read or written give the named check with the path, and print nothing.
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include "imagefile_helpers.h"
#include "support/testimages.h"

using namespace ImageFileTest;

namespace {

const wchar_t* const kInvalid = L"ERR_IMAGE_INVALID_IMAGE_FILE";
const wchar_t* const kUnsupported = L"ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT";

std::vector<uint8_t> Saved(const char* name, int colority, int width, int height)
{
    const std::string path = TempPath(std::string("seed-") + name);
    FileServices()->SaveImage(MakeImage(RandomPicture(colority, width, height, 9, true)).Ptr(), Wide(path));
    return ReadBytes(path);
}

std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Writes rows as zero ink, up to the failing one.
class CFailingFetcher final : public Image::IGrayImageFetcher {
public:
    explicit CFailingFetcher(int failingRow) : failingRow(failingRow) {}
    void Fetch(int row, Image::IGrayImageWriter* writer) override
    {
        if (row == failingRow) {
            LObj::GenerateInternalError("failingfetcher", 1);
        }
        std::memset(writer->GetLineBuffer(row), 0, 9);
        writer->ReleaseLine(row);
    }

private:
    int failingRow;
};

std::vector<uint8_t> Poke(std::vector<uint8_t> bytes, size_t at, std::initializer_list<uint8_t> values)
{
    for (uint8_t v : values) {
        bytes[at++] = v;
    }
    return bytes;
}

TEST(ImageFileBadFiles, EachGivesItsCheck)
{
    const std::vector<uint8_t> png = Saved("a.png", Image::C_RGB, 40, 30);
    const std::vector<uint8_t> bwPng = Saved("b.png", Image::C_BW, 40, 30);
    const std::vector<uint8_t> tiff = Saved("a.tif", Image::C_Gray, 40, 30);
    const std::vector<uint8_t> g4 = Saved("b.tif", Image::C_BW, 300, 40);
    const std::vector<uint8_t> jpeg = Saved("a.jpg", Image::C_RGB, 40, 30);
    std::vector<uint8_t> g4Short = g4;
    SetTiffTag(g4Short, 279, static_cast<uint32_t>(TiffTag(g4, 279) / 2));
    const std::vector<uint8_t> pgm = Saved("a.pgm", Image::C_Gray, 40, 30);
    std::vector<uint8_t> hugePng = HandMadePng(0, 1, 1, {0});
    hugePng = Poke(hugePng, 16, {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0}); // 100000 x 100000
    FixPngCrcs(hugePng);
    std::vector<uint8_t> wideBitonalPng = Poke(HandMadePng(0, 1, 1, {0}, 1), 16, {0x00, 0x00, 0x80, 0x00});
    FixPngCrcs(wideBitonalPng); // 32768 wide, 1-bit
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const wchar_t* check;
    } cases[] = {
        // truncated
        {"t1.png", Cut(png, png.size() / 2), kInvalid},
        {"t2.png", Cut(bwPng, 40), kInvalid},
        {"t3.tif", Cut(tiff, tiff.size() / 2), kInvalid},
        {"t4.tif", Cut(g4, g4.size() / 2), kInvalid},
        {"t4b.tif", g4Short, kInvalid}, // a Group 4 strip cut short
        {"t5.jpg", Cut(jpeg, jpeg.size() / 2), kInvalid},
        {"t6.pgm", Cut(pgm, pgm.size() - 1), kInvalid},
        {"t7.pgm", Text("P5 4 4"), kInvalid},
        {"t8.pbm", Text("P1 4 1 1 0 1"), kInvalid},
        {"t9.png", Cut(png, 8), kInvalid},
        {"t10.jpg", Cut(jpeg, 3), kInvalid},
        {"t11.tif", Cut(tiff, 8), kInvalid},
        {"t12.pnm", {}, kInvalid},
        // corrupt header
        {"c1.png", Poke(png, 17, {0x7F}), kInvalid}, // IHDR width with a CRC that no longer fits
        {"c2.pgm", Text("P5\nabc 3\n255\n"), kInvalid},
        {"c3.pgm", Text("P5 2 2 0\n...."), kInvalid},
        {"c4.pgm", Text("P2 2 1 255 12 300"), kInvalid},
        {"c5.tif", Poke(tiff, 4, {0xFF, 0xFF, 0xFF, 0x7F}), kInvalid}, // directory beyond the end
        {"c6.jpg", Poke(jpeg, 2, {0xFF, 0xC0, 0x00, 0x02}), kInvalid},
        {"c7.pbm", Text("P1 3 1 1 2 1"), kInvalid},
        {"c8.png", HandMadePng(0, 0, 1, {}), kInvalid},
        // wrong magic
        {"m1.jpg", png, kInvalid},
        {"m2.png", jpeg, kInvalid},
        {"m3.tif", pgm, kInvalid},
        {"m4.pgm", tiff, kInvalid},
        {"m5.ppm", Text("P9 1 1 255 a"), kInvalid},
        // unsupported
        {"u1.bmp", png, kUnsupported},
        {"u2", png, kUnsupported},
        {"u3.png.bak", png, kUnsupported},
        {"u4.pam", Text("P7\nWIDTH 1\n"), kUnsupported},
        {"u5.pnm", Text("P7\nWIDTH 1\n"), kUnsupported},
        // huge dimensions
        {"h1.pgm", Text("P5 70000 10 255\n"), kUnsupported},
        {"h2.pbm", Text("P4 40000 1\n"), kUnsupported},
        {"h3.ppm", Text("P6 30000 30000 255\n"), kUnsupported},
        {"h4.pgm", Text("P5 99999999999 1 255\n"), kUnsupported},
        {"h5.png", hugePng, kUnsupported},
        {"h6.png", wideBitonalPng, kUnsupported},
        {"h7.tif", HandMadeTiff(70000, 1, 1, 8, 1, {0}), kUnsupported},
        {"h8.tif", HandMadeTiff(40000, 1, 0, 1, 1, {0}), kUnsupported},
        // more rows than the data could ever hold
        {"h9.tif", HandMadeTiff(20000, 20000, 1, 8, 1, {0, 0, 0, 0}), kInvalid},
        {"h10.jpg", Poke(jpeg, 0, {}), kInvalid},
    };
    // h10: a JPEG whose frame claims 16000 x 16000, within the limits but far beyond its data.
    std::vector<uint8_t>& bigJpeg = cases[sizeof(cases) / sizeof(cases[0]) - 1].bytes;
    for (size_t i = 2; i + 9 < bigJpeg.size(); i++) {
        if (bigJpeg[i] == 0xFF && bigJpeg[i + 1] == 0xC0) {
            bigJpeg = Poke(bigJpeg, i + 5, {0x3E, 0x80, 0x3E, 0x80});
            break;
        }
    }
    LObj::CPtr<Image::IImageFileServices> files = FileServices();
    ::testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        const std::string path = TempPath(c.name);
        WriteBytes(path, c.bytes);
        EXPECT_TRUE(RaisesFileCheck([&] { files->LoadImage(Wide(path)); }, c.check, Wide(path))) << c.name;
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ("", printed);
}

// The largest sizes pass, one more is refused: bitonal sides below 32767, gray and colour sides up to
// 65535 and at most 1 GiB of pixels.
TEST(ImageFileBadFiles, SizeLimits)
{
    struct {
        const char* name;
        std::string head;
        size_t dataBytes;
        bool loads;
    } cases[] = {
        {"l1.pbm", "P4 32766 1\n", 4096, true},
        {"l2.pbm", "P4 32767 1\n", 4096, false},
        {"l3.pbm", "P4 1 32767\n", 32767, false},
        {"l4.pgm", "P5 65535 1 255\n", 65535, true},
        {"l5.pgm", "P5 65536 1 255\n", 65536, false},
        {"l6.pgm", "P5 65535 16385 255\n", 0, false},
        {"l7.ppm", "P6 21846 16384 255\n", 0, false},
    };
    LObj::CPtr<Image::IImageFileServices> files = FileServices();
    for (const auto& c : cases) {
        const std::string path = TempPath(c.name);
        std::vector<uint8_t> bytes = Text(c.head);
        bytes.resize(bytes.size() + c.dataBytes, 0);
        WriteBytes(path, bytes);
        if (c.loads) {
            EXPECT_NO_THROW(files->LoadImage(Wide(path))) << c.name;
        } else {
            EXPECT_TRUE(RaisesFileCheck([&] { files->LoadImage(Wide(path)); }, kUnsupported, Wide(path))) << c.name;
        }
    }
}

// A TIFF of the project's own writer with its last bytes cut is invalid, whichever tag the cut reaches,
// rather than loading with that tag's default (a resolution of 300 in place of the one written). The writer
// puts the directory first (right after the header, at byte 8), so that a cut reaches the pixels, except
// for a single row, whose directory comes last.
TEST(ImageFileBadFiles, TiffsCutAtTheEndAreInvalid)
{
    LObj::CPtr<Image::IImageFileServices> files = FileServices();
    for (const int colority : {int(Image::C_BW), int(Image::C_Gray), int(Image::C_RGB), -1}) {
        CPicture picture = RandomPicture(colority >= 0 ? colority : Image::C_Gray, 30, colority >= 0 ? 20 : 1, 4);
        picture.XResolution = picture.YResolution = 150;
        const std::string whole = TempPath("whole.tif");
        files->SaveImage(MakeImage(picture).Ptr(), Wide(whole));
        const std::vector<uint8_t> bytes = ReadBytes(whole);
        ASSERT_EQ(files->LoadImage(Wide(whole))->GetImageInfo()->GetVerticalResolution(), 150);
        EXPECT_EQ(bytes[4] == 8 && bytes[5] == 0 && bytes[6] == 0 && bytes[7] == 0, colority >= 0) << colority;
        for (size_t cut = 1; cut <= 20; cut++) {
            const std::string path = TempPath("cut.tif");
            WriteBytes(path, Cut(bytes, bytes.size() - cut));
            EXPECT_TRUE(RaisesFileCheck([&] { files->LoadImage(Wide(path)); }, kInvalid, Wide(path)))
                << "colority " << colority << ", " << cut << " bytes cut";
        }
    }
    // A hand-made file whose resolution lies past its end, the directory first and whole.
    std::vector<uint8_t> early = HandMadeTiff(4, 2, 1, 8, 1, std::vector<uint8_t>(8, 0), 150);
    const std::string path = TempPath("early.tif");
    WriteBytes(path, early);
    EXPECT_EQ(files->LoadImage(Wide(path))->GetImageInfo()->GetHorizontalResolution(), 150);
    SetTiffTag(early, 282, static_cast<uint32_t>(early.size() - 4));
    WriteBytes(path, early);
    EXPECT_TRUE(RaisesFileCheck([&] { files->LoadImage(Wide(path)); }, kInvalid, Wide(path)));
}

// A save replaces its target only once the whole image is written: a save over the image's own file, or
// through a symbolic link, leaves the link in place and no other file behind.
TEST(ImageFileBadFiles, SavesReplaceTheTargetWhole)
{
    LObj::CPtr<Image::IImageFileServices> files = FileServices();
    const std::string folder = TempPath("saves");
    ASSERT_EQ(system(("rm -rf " + folder + " && mkdir " + folder).c_str()), 0);
    for (const char* name : {"a.png", "a.tif", "a.jpg", "a.pgm"}) {
        const std::string target = folder + "/" + name;
        const std::string link = folder + "/link-" + name;
        files->SaveImage(MakeImage(RandomPicture(Image::C_Gray, 9, 7, 1)).Ptr(), Wide(target));
        ASSERT_EQ(symlink(name, link.c_str()), 0);
        const LObj::CPtr<Image::IImage> loaded = files->LoadImage(Wide(link));
        const CPicture other = RandomPicture(Image::C_Gray, 5, 3, 2);
        files->SaveImage(MakeImage(other).Ptr(), Wide(link));
        struct stat status;
        ASSERT_EQ(lstat(link.c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << name;
        EXPECT_EQ(files->LoadImage(Wide(target))->GetImageInfo()->GetWidth(), 5) << name;
        files->SaveImage(loaded.Ptr(), Wide(target));
        EXPECT_EQ(files->LoadImage(Wide(target))->GetImageInfo()->GetWidth(), 9) << name;
    }
    // A save that fails midway (here at the last row of a lazy image) keeps the old file and leaves no other.
    const LObj::CPtr<Image::IImage> source = MakeImage(RandomPicture(Image::C_Gray, 9, 7, 3));
    const LObj::CPtr<Image::IImage> broken = TestSupport::Create<Image::IImageServices>(L"Image.ImageServices")->CreateGrayImage(
        source->GetImageInfo().Ptr(), LObj::CPtr<Image::IGrayImageFetcher>(new CFailingFetcher(6)).Ptr());
    for (const char* name : {"a.png", "a.tif", "a.jpg", "a.pgm"}) {
        const std::string kept = folder + "/" + name;
        const std::vector<uint8_t> before = ReadBytes(kept);
        EXPECT_THROW(files->SaveImage(broken.Ptr(), Wide(kept)), LObj::CInternalError) << name;
        EXPECT_EQ(ReadBytes(kept), before) << name;
    }
    EXPECT_EQ(system(("test $(ls -A " + folder + " | wc -l) -eq 8").c_str()), 0);
}

TEST(ImageFileBadFiles, MissingFileAndBadSaves)
{
    LObj::CPtr<Image::IImageFileServices> files = FileServices();
    const std::wstring missing = Wide(TempPath("no-such-file.png"));
    EXPECT_TRUE(RaisesFileCheck([&] { files->LoadImage(missing); }, kInvalid, missing));

    CPicture gray = RandomPicture(Image::C_Gray, 4, 4, 1);
    LObj::CPtr<Image::IImage> image = MakeImage(gray);
    const std::wstring bmp = Wide(TempPath("x.bmp"));
    EXPECT_TRUE(RaisesFileCheck([&] { files->SaveImage(image.Ptr(), bmp); }, kUnsupported, bmp));
    // The colority of a PNM extension must fit; .pnm takes any.
    const std::wstring pbm = Wide(TempPath("x.pbm"));
    EXPECT_TRUE(RaisesFileCheck([&] { files->SaveImage(image.Ptr(), pbm); }, kUnsupported, pbm));
    const std::wstring ppm = Wide(TempPath("x.ppm"));
    EXPECT_TRUE(RaisesFileCheck([&] { files->SaveImage(image.Ptr(), ppm); }, kUnsupported, ppm));
    for (const char* name : {"x.png", "x.tif", "x.jpg", "x.pgm"}) {
        const std::wstring path = Wide("/nonexistent-folder/" + std::string(name));
        EXPECT_TRUE(RaisesFileCheck([&] { files->SaveImage(image.Ptr(), path); }, kInvalid, path)) << name;
    }
    gray.Width = 0;
    gray.Data.clear();
    const std::wstring empty = Wide(TempPath("empty.png"));
    EXPECT_TRUE(RaisesFileCheck([&] { files->SaveImage(MakeImage(gray).Ptr(), empty); }, kUnsupported, empty));
}

} // namespace
