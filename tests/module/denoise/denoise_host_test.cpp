// The host's denoise run: the profile measured from the file it filters, and a given profile.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/scanpages.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Each test gets its own temporary folder, runs the tessel program as a separate process and reads
// the written file back through the library, so the checks see what reached the disk. PaperNoise
// then judges the result on the pixels the page's own masks mark as blank.
class DenoiseHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTessel();
        // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/denoise_host_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + folder).c_str()); }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    int Tessel(const std::string& arguments) const
    {
        const int status = std::system((ProgramFolder() + "tessel " + arguments + " >/dev/null 2>&1").c_str());
        // An exit code lies in 0..255, so -1 can't be mistaken for one when the shell ended
        // abnormally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    CPixels Load(const std::string& name) const
    {
        return ReadPixels(Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices")
                              ->LoadImage(LObj::CUnicodeString::FromUtf8(Path(name)))
                              .Ptr());
    }
    std::string folder;
};

// The noise of a channel from the differences of vertical neighbours over paper (no stroke within two rows).
double PaperNoise(const CPixels& p, const ScanPages::CScanPage& page)
{
    double square = 0.0;
    int n = 0;
    for (int y = 2; y + 3 < p.Height; ++y) {
        for (int x = 2; x + 2 < p.Width; ++x) {
            bool paper = true;
            for (int d = -2; d <= 3 && paper; ++d) {
                paper = page.Text[static_cast<size_t>(y + d) * p.Width + x] == 0 && page.Specks[static_cast<size_t>(y + d) * p.Width + x] == 0;
            }
            // The difference of two independent values of deviation s has variance 2s², hence the
            // final division by 2: for s = 3 the mean square is 18, halved 9, root 3.
            if (paper) {
                const double d = p.At(x, y + 1, 1) - p.At(x, y, 1);
                square += d * d;
                ++n;
            }
        }
    }
    return std::sqrt(square / n / 2);
}

TEST_F(DenoiseHost, MeasuresTheFileItFilters)
{
    const ScanPages::CScanPage page = ScanPages::MakeScanPage(420, 594, 100, 3);
    const auto files = Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices");
    files->SaveImage(MakeRGBImage(page.Width, page.Height, page.BGR, 100).Ptr(), LObj::CUnicodeString::FromUtf8(Path("page.png")));
    ASSERT_EQ(Tessel("run Image.DenoiseTransformer --set ProfileFrom=" + Path("page.png") + " " + Path("page.png") + " "
                  + Path("out.png")),
        0);
    const CPixels source = Load("page.png");
    const CPixels filtered = Load("out.png");
    // Both images are measured through the same masks, so the same pixels are compared.
    const double before = PaperNoise(source, page), after = PaperNoise(filtered, page);
    EXPECT_LT(after, 0.8 * before) << before << " -> " << after;
    // An empty profile gives the page back as it was.
    ASSERT_EQ(Tessel("run Image.DenoiseTransformer --set Profile=0,0,0 " + Path("page.png") + " " + Path("same.png")), 0);
    // PNG is lossless, so exact equality can be asked for.
    EXPECT_SAME_PIXELS(Load("same.png"), source);
    EXPECT_NE(Tessel("run Image.DenoiseTransformer --set ProfileFrom=" + Path("missing.png") + " " + Path("page.png") + " "
                  + Path("out.png")),
        0);
}

} // namespace
