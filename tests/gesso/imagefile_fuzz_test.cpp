// Mutated image files (bytes changed, files cut) through every reader: an image or a check, nothing else.
// Each image decoded is saved again and run through a transformer. The mutations' seed changes from run to
// run and is printed; TESSEL_FUZZ_SEED=n replays a run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <crt/crt.h>
#include "imagefile_helpers.h"
#include "support/testimages.h"

using namespace ImageFileTest;

namespace {

// Builds a corpus of valid files, some saved from random pictures and some put together byte by
// byte, and proves that each one loads. Every entry is then passed 600 times through Mutate,
// written to a path with the same extension and loaded. A decoded image is read in full, saved and
// halved by the stretch transformer, while a check has to carry one of two names. All mutations
// draw from the one crt_rand sequence, so a replay depends on the corpus order and on the number
// of draws made before.
struct CSeed {
    const char* name;
    int colority;
    int width;
    int height;
};

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed, bool isPng)
{
    std::vector<uint8_t> bytes = seed;
    // Kinds 0 and 1 only change bytes, 2 changes and then cuts, 3 only cuts.
    const int kind = crt_rand() % 4;
    if (kind != 3) {
        // Changes cluster near the front, where the headers are.
        const int changes = 1 + crt_rand() % 4;
        for (int i = 0; i < changes && !bytes.empty(); i++) {
            // Half the changes fall in the first 64 bytes, or in the whole file when it is
            // shorter.
            const size_t span = crt_rand() % 2 == 0 ? std::min<size_t>(bytes.size(), 64) : bytes.size();
            const size_t at = (static_cast<size_t>(crt_rand()) << 15 | crt_rand()) % span;
            // One change in three flips a single bit, which keeps the value near the old one; the
            // others put in a random byte.
            bytes[at] = crt_rand() % 3 == 0 ? static_cast<uint8_t>(bytes[at] ^ (1 << (crt_rand() % 8)))
                                             : static_cast<uint8_t>(crt_rand());
        }
    }
    if (kind >= 2 && !bytes.empty()) {
        // The remainder is below the current size, so a cut removes at least one byte and may
        // leave an empty file. The test for empty above keeps the modulo from dividing by zero.
        bytes.resize((static_cast<size_t>(crt_rand()) << 15 | crt_rand()) % bytes.size());
    }
    // Half the PNGs get their checksums mended, so that changes reach past the CRC checks.
    if (isPng && crt_rand() % 2 == 0) {
        FixPngCrcs(bytes);
    }
    return bytes;
}

TEST(ImageFileFuzz, MutatedFilesGiveAnImageOrACheck)
{
    const CSeed seeds[] = {
        {"s.pbm", Image::C_BW, 37, 11}, {"s.pgm", Image::C_Gray, 23, 9}, {"s.ppm", Image::C_RGB, 17, 8},
        {"s.png", Image::C_BW, 37, 11}, {"t.png", Image::C_Gray, 23, 9}, {"u.png", Image::C_RGB, 17, 8},
        {"s.tif", Image::C_BW, 70, 12}, {"t.tif", Image::C_Gray, 23, 9}, {"u.tif", Image::C_RGB, 17, 8},
        {"s.jpg", Image::C_Gray, 23, 17}, {"t.jpg", Image::C_RGB, 19, 16},
    };
    const int mutationsPerSeed = 600;
    LObj::CPtr<Image::IImageFileServices> files = FileServices();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> corpus;
    for (const CSeed& s : seeds) {
        const std::string path = TempPath(std::string("fuzzseed-") + s.name);
        files->SaveImage(MakeImage(RandomPicture(s.colority, s.width, s.height, 17, true)).Ptr(), Wide(path));
        corpus.emplace_back(s.name, ReadBytes(path));
    }
    // ASCII PNM, which saving never makes.
    corpus.emplace_back("a.pbm", std::vector<uint8_t>{'P', '1', ' ', '4', ' ', '2', '\n', '1', '0', '1', '1', ' ', '0',
                                                       '0', '0', '1', '\n'});
    const std::string p2 = "P2\n# gray\n3 2\n15\n0 5 15\n7 7 1\n";
    corpus.emplace_back("a.pgm", std::vector<uint8_t>(p2.begin(), p2.end()));
    const std::string p3 = "P3 2 1 255 255 0 0 0 128 255\n";
    corpus.emplace_back("a.ppm", std::vector<uint8_t>(p3.begin(), p3.end()));
    // Layouts saving never makes: directory-first TIFFs in several strips (min-is-white gray and 1-bit, RGB),
    // 16-bit gray and palette PNGs.
    std::vector<uint8_t> samples(13 * 7 * 3);
    // 37 is odd, so the first 256 samples all differ and a misplaced row or strip does not look
    // like its neighbour.
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = static_cast<uint8_t>(i * 37);
    }
    // 13 x 7 gray bytes are 91; two rows per strip give four strips, the last with one row.
    corpus.emplace_back("m.tif", HandMadeTiff(13, 7, 0, 8, 1, std::vector<uint8_t>(samples.begin(), samples.begin() + 91), 150, 2));
    // 13 pixels of one bit round up to 2 bytes a row, 14 in all. Resolution 0 leaves the
    // resolution tags out.
    corpus.emplace_back("n.tif", HandMadeTiff(13, 7, 0, 1, 1, std::vector<uint8_t>(samples.begin(), samples.begin() + 14), 0, 3));
    corpus.emplace_back("o.tif", HandMadeTiff(13, 7, 2, 8, 3, samples, 200, 4));
    // 13 samples of 2 bytes in 7 rows take 182 bytes.
    corpus.emplace_back("m.png", HandMadePng(0, 13, 7, std::vector<uint8_t>(samples.begin(), samples.begin() + 182), 16));
    std::vector<uint8_t> indices(13 * 7);
    for (size_t i = 0; i < indices.size(); i++) {
        // Indices stay below 16 because the palette passed below has 48 bytes, 16 colours of
        // three.
        indices[i] = static_cast<uint8_t>(i % 16);
    }
    corpus.emplace_back("n.png", HandMadePng(3, 13, 7, indices, 8, std::vector<uint8_t>(samples.begin(), samples.begin() + 48)));
    for (const auto& entry : corpus) {
        const std::string path = TempPath("fuzzseed-check" + entry.first.substr(entry.first.find('.')));
        WriteBytes(path, entry.second);
        // A seed that did not load would make its mutations exercise little but the checks.
        ASSERT_NO_THROW(files->LoadImage(Wide(path))) << entry.first << " is a seed that loads";
    }

    const char* replay = std::getenv("TESSEL_FUZZ_SEED");
    // The process number in the upper bits keeps runs started in the same second apart.
    const unsigned seed = replay != nullptr ? static_cast<unsigned>(std::strtoul(replay, nullptr, 10))
                                            : static_cast<unsigned>(std::time(nullptr)) ^ (static_cast<unsigned>(getpid()) << 16);
    std::printf("image-file fuzz seed %u (TESSEL_FUZZ_SEED=%u replays it)\n", seed, seed);
    RecordProperty("seed", static_cast<int>(seed));
    // Seeding has to follow the corpus, since RandomPicture reseeds the same generator with 17.
    crt_srand(seed);
    // A decoded image can have any colority, hence .pnm, which takes them all, and not .pgm or
    // .ppm.
    const char* const saveExtensions[] = {".pnm", ".png", ".tif", ".jpg"};
    const LObj::CPtr<Image::IImageTransformer> stretch = TestSupport::Create<Image::IImageTransformer>(L"Image.StretchTransformer");
    const LObj::CPtr<Image::IStretchParams> half = TestSupport::Create<Image::IStretchParams>(L"Image.StretchParams");
    half->SetScale(0.5);
    int images = 0, checks = 0;
    const auto started = std::chrono::steady_clock::now();
#ifndef __SANITIZE_ADDRESS__
    // Under the sanitizers stderr stays open, for their reports.
    ::testing::internal::CaptureStderr();
#endif
    for (const auto& entry : corpus) {
        const std::string extension = entry.first.substr(entry.first.find('.'));
        const bool isPng = extension == ".png";
        const std::string path = TempPath("fuzz" + extension);
        for (int i = 0; i < mutationsPerSeed; i++) {
            WriteBytes(path, Mutate(entry.second, isPng));
            try {
                LObj::CPtr<Image::IImage> image = files->LoadImage(Wide(path));
                const CPicture picture = ReadPicture(image.Ptr());
                ASSERT_EQ(static_cast<size_t>(picture.Width) * picture.Height * picture.Channels(), picture.Data.size());
                // Counted as soon as it is decoded, so a mutation whose save or transform then
                // raises a check adds to both counters.
                images++;
                // What was decoded saves, and goes through a transformer.
                const std::wstring saved = Wide(TempPath(std::string("fuzz-saved") + saveExtensions[i % 4]));
                files->SaveImage(image.Ptr(), saved);
                LObj::CPtr<Image::IImage> stretched;
                stretch->Transform(stretched, image.Ptr(), half.Ptr(), nullptr);
                // Reading every row brings out errors that would show only when rows are fetched.
                ReadPicture(stretched.Ptr());
            } catch (const LObj::CCheckError& e) {
                const LObj::CUnicodeString name = e.ErrorName();
                ASSERT_TRUE(name == L"ERR_IMAGE_INVALID_IMAGE_FILE" || name == L"ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT")
                    << entry.first << " mutation " << i << " of seed " << seed << ": " << e.what();
                checks++;
            } catch (const std::exception& e) {
                FAIL() << entry.first << " mutation " << i << " of seed " << seed << " threw " << e.what();
            }
        }
    }
#ifndef __SANITIZE_ADDRESS__
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
#endif
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Both outcomes happen, and the run stays quick.
    EXPECT_GT(images, 100);
    // Guards against a loop that proves little, such as one where every file is refused at its
    // header.
    EXPECT_GT(checks, 100);
    RecordProperty("images", images);
    RecordProperty("checks", checks);
    EXPECT_LT(seconds, 60.0);
}

} // namespace
