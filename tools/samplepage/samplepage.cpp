// Writes a scanned-looking A5 page at 150 dpi as a gray image file: lines of text-like strokes on
// paper that darkens towards one corner, with mild noise. The same page every time (crt_rand, fixed seed).
//   samplepage [OUT]   (default sample.png; the extension picks the format)
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <crt/crt.h>
#include <gesso/gesso.h>
#include <loamobj/loamobj.h>

namespace {

const int pageWidth = 874;   // 148 mm at 150 dpi
const int pageHeight = 1240; // 210 mm
const int resolution = 150;

// Ink density, 0 = paper white.
class CPage {
public:
    CPage() : ink(static_cast<size_t>(pageWidth) * pageHeight, 0) {}

    // A filled rectangle of strokes, darker ink winning where strokes cross.
    void Stroke(int left, int top, int right, int bottom, int value)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, pageHeight); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, pageWidth); ++x) {
                uint8_t& pixel = ink[static_cast<size_t>(y) * pageWidth + x];
                pixel = static_cast<uint8_t>(std::max<int>(pixel, value));
            }
        }
    }

    // One glyph-like shape of x-height h at (x, baseline): stems, bars, an ascender or a descender.
    int Glyph(int x, int baseline, int h, int stroke, int value)
    {
        const int width = h * 3 / 5 + Random(h / 3 + 1);
        const int top = baseline - h;
        const int shape = Random(6);
        Stroke(x, top, x + stroke, baseline, value);
        if (shape != 1) {
            Stroke(x + width - stroke, top + (shape == 2 ? h / 2 : 0), x + width, baseline, value);
        }
        if (shape == 0 || shape == 3) {
            Stroke(x, top, x + width, top + stroke, value);
        }
        if (shape == 3 || shape == 4) {
            Stroke(x, baseline - stroke, x + width, baseline, value);
        }
        if (shape == 2) {
            Stroke(x, top + h / 2, x + width, top + h / 2 + stroke, value);
        }
        if (Random(5) == 0) {
            Stroke(x, top - h * 2 / 3, x + stroke, top, value); // ascender
        } else if (Random(9) == 0) {
            Stroke(x + width - stroke, baseline, x + width, baseline + h * 2 / 3, value); // descender
        }
        return width;
    }

    // Up to the given number of words from left, stopping before right.
    void TextLine(int left, int right, int baseline, int h, int stroke, int words)
    {
        int x = left;
        for (int word = 0; word < words; ++word) {
            const int glyphs = 2 + Random(7);
            for (int g = 0; g < glyphs && x < right - h; ++g) {
                x += Glyph(x, baseline, h, stroke, 190 + Random(40)) + stroke / 2 + 1 + Random(2);
            }
            x += h * 2 / 3 + Random(h / 2 + 1);
            if (x >= right - 2 * h) {
                return;
            }
        }
    }

    // Softens stroke edges the way a scanner's optics do: a 3x3 average of the strokes.
    void Blur()
    {
        std::vector<uint8_t> blurred(ink.size());
        for (int y = 0; y < pageHeight; ++y) {
            for (int x = 0; x < pageWidth; ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int yy = std::min(std::max(y + dy, 0), pageHeight - 1);
                        const int xx = std::min(std::max(x + dx, 0), pageWidth - 1);
                        sum += ink[static_cast<size_t>(yy) * pageWidth + xx];
                    }
                }
                blurred[static_cast<size_t>(y) * pageWidth + x] = static_cast<uint8_t>((sum + 4) / 9);
            }
        }
        ink.swap(blurred);
    }

    // Paper shading from about 15 at the top left to about 70 at the bottom right, plus noise of a few levels.
    uint8_t Pixel(int x, int y)
    {
        const int paper = 15 + (55 * x) / pageWidth * 3 / 5 + (55 * y) / pageHeight * 2 / 5;
        const int noise = Random(9) - 4;
        const int value = std::max<int>(ink[static_cast<size_t>(y) * pageWidth + x], paper) + noise;
        return static_cast<uint8_t>(std::min(std::max(value, 0), 255));
    }

    static int Random(int range) { return range > 0 ? crt_rand() % range : 0; }

private:
    std::vector<uint8_t> ink;
};

void Compose(CPage& page)
{
    const int left = 90;
    const int right = pageWidth - 80;
    int baseline = 130;
    page.TextLine(left + 120, right - 120, baseline, 22, 4, 4); // heading
    baseline += 70;
    for (int paragraph = 0; paragraph < 6 && baseline < pageHeight - 120; ++paragraph) {
        const int lines = 4 + CPage::Random(5);
        for (int line = 0; line < lines && baseline < pageHeight - 120; ++line) {
            const bool first = line == 0;
            const bool last = line == lines - 1;
            page.TextLine(left + (first ? 40 : 0), last ? left + 200 + CPage::Random(300) : right, baseline, 13, 2,
                last ? 3 + CPage::Random(3) : 30);
            baseline += 32;
        }
        baseline += 22;
    }
    page.TextLine(pageWidth / 2 - 20, pageWidth / 2 + 30, pageHeight - 60, 11, 2, 1); // page number
}

template <class T> LObj::CPtr<T> Create(const wchar_t* name)
{
    const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
    T* typed = dynamic_cast<T*>(object.Ptr());
    if (typed == nullptr) {
        LObj::ReportFailedCast();
    }
    return LObj::CPtr<T>(typed);
}

void Write(CPage& page, const std::string& path)
{
    const auto services = Create<Image::IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<Image::IImage> image = services->CreateWritableGrayImage(pageWidth, pageHeight, resolution, 4);
    {
        const LObj::CPtr<LObj::IObject> object = image->GetWriter();
        const LObj::CPtr<Image::IGrayImageWriter> writer(dynamic_cast<Image::IGrayImageWriter*>(object.Ptr()));
        for (int y = 0; y < pageHeight; ++y) {
            Image::CGrayColor* row = writer->GetLineBuffer(y);
            for (int x = 0; x < pageWidth; ++x) {
                row[x].Value = page.Pixel(x, y);
            }
            writer->ReleaseLine(y);
        }
    }
    Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices")
        ->SaveImage(image.Ptr(), LObj::CUnicodeString::FromUtf8(path));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: samplepage [OUT]\n");
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : "sample.png";
    const LObj::CUnicodeString folder =
        LObj::FileSystem::GetDrivePath(LObj::FileSystem::GetModuleFileNameW(GetModuleHandleW(nullptr)));
    const HINSTANCE imageCore = LObj::LoadModule(folder + L"libgesso.so");
    if (imageCore == nullptr) {
        std::fprintf(stderr, "samplepage: cannot load %slibgesso.so\n", folder.ToUtf8().c_str());
        return 1;
    }
    int status = 0;
    try {
        crt_srand(20240);
        CPage page;
        Compose(page);
        page.Blur();
        Write(page, path);
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "samplepage: %s\n", error.what());
        status = 1;
    }
    LObj::UnloadModule(imageCore);
    return status;
}
