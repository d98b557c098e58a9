// The pages, our road, the checks and the ratio report of the side-by-side benchmark.
#include "benchcommon.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <benchmark/benchmark.h>
#include <crt/crt.h>
#include <opencv2/core/utility.hpp>

namespace Bench {

// Appends the run that the report takes as the numerator of its ratios. The label joins the
// operation to form the benchmark's name.
CComparison& CComparison::Ours(std::function<void()> run, std::string label)
{
    runs.push_back(CRun{ std::move(label), std::move(run), true });
    return *this;
}

// Runs keep the order in which they were added, which is also the order of the report's rows.
CComparison& CComparison::Theirs(std::string library, std::function<void()> run)
{
    runs.push_back(CRun{ std::move(library), std::move(run), false });
    return *this;
}

// RunAll calls the checks before any timing and takes an empty string as agreement.
CComparison& CComparison::Check(std::function<std::string()> check)
{
    checks.push_back(std::move(check));
    return *this;
}

// RunAll leaves out a comparison, without counting it as a failure, when one of these names is not
// registered.
CComparison& CComparison::Requires(std::wstring registeredName)
{
    required.push_back(std::move(registeredName));
    return *this;
}

namespace {

std::vector<CComparison>& ComparisonList()
{
    // Built on first use, so that registrations made during static initialisation do not depend on
    // the order in which files are initialised.
    static std::vector<CComparison> list;
    return list;
}

// A text-like page: lines of words of simple glyphs (stems, bowls, bars) in the usual 12 pt sizes at 300 dpi.
class CTextPage {
public:
    // The mask holds one byte per pixel, 0 for paper and 1 for ink, and Draw sets ink over a blank
    // page.
    CTextPage() : mask(static_cast<size_t>(PageWidth) * PageHeight, 0) { Draw(); }
    const std::vector<uint8_t>& Mask() const { return mask; }

private:
    // Fills a box whose right and bottom edges are left out. The box is clipped to the page, so
    // parts beyond an edge are dropped.
    void Fill(int x0, int y0, int x1, int y1)
    {
        for (int y = std::max(0, y0); y < std::min(PageHeight, y1); ++y) {
            std::fill(mask.begin() + static_cast<size_t>(y) * PageWidth + std::max(0, x0),
                mask.begin() + static_cast<size_t>(y) * PageWidth + std::min(PageWidth, x1), 1);
        }
    }
    // An elliptic ring inside the box, optionally open on the right (as in 'c' and 'e').
    void Ring(int x0, int y0, int x1, int y1, bool open)
    {
        const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
        const double rx = (x1 - x0) / 2.0, ry = (y1 - y0) / 2.0;
        // The hole is a smaller ellipse, one stroke in from the outer one. For a glyph 14 wide and
        // 26 high the half axes are 7 and 13 outside, 3 and 9 inside.
        const double ix = rx - Stroke, iy = ry - Stroke;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Half a pixel is added to measure from the pixel's centre, which keeps the ring
                // symmetric in its box.
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const bool outside = dx * dx / (rx * rx) + dy * dy / (ry * ry) > 1.0;
                // A box too small for two strokes has no hole and becomes a solid ellipse; testing
                // the axes first also avoids a division by zero.
                const bool hole = ix > 0 && iy > 0 && dx * dx / (ix * ix) + dy * dy / (iy * iy) < 1.0;
                // Since y grows downwards, the gap lies just above the middle on the right. With
                // half axes 7 and 13 it covers dx above 2.33 and dy between -6.5 and 0.
                if (!outside && !hole && !(open && dx > rx / 3 && dy < 0 && dy > -ry / 2)) {
                    // Unlike Fill, this write is not clipped, so the box must lie inside the page.
                    // The margins in Draw see to that.
                    mask[static_cast<size_t>(y) * PageWidth + x] = 1;
                }
            }
        }
    }
    // Draws one of seven shapes picked at random. The x-height part stands on the baseline, 26
    // pixels tall; stems may rise 14 above it and the descender goes 12 below the baseline.
    void Glyph(int x, int baseline, int width)
    {
        const int top = baseline - XHeight;
        switch (crt_rand() % 7) {
        case 0: Ring(x, top, x + width, baseline, false); break;                                    // o
        // The crossbar is 3 pixels thick and starts 13 below the top, right under the gap of the
        // open ring.
        case 1: Ring(x, top, x + width, baseline, true); Fill(x, top + XHeight / 2, x + width, top + XHeight / 2 + 3); break; // e
        case 2: Fill(x, baseline - XHeight - Ascender, x + Stroke, baseline); break;                // l
        case 3:                                                                                    // n
            Fill(x, top, x + Stroke, baseline);
            Fill(x + width - Stroke, top + 3, x + width, baseline);
            Fill(x, top, x + width - 2, top + Stroke);
            break;
        case 4: Ring(x, top, x + width, baseline, false); Fill(x + width - Stroke, top - Ascender, x + width, baseline); break; // d
        case 5: Ring(x, top, x + width, baseline, false); Fill(x, top, x + Stroke, baseline + Descender); break; // p
        // The stem is 4 wide around the middle of the glyph, and the dot fills the rows from 12 to
        // 7 above its top.
        default: Fill(x + width / 2 - 2, top, x + width / 2 + 2, baseline); Fill(x + width / 2 - 2, top - 12, x + width / 2 + 2, top - 7); break; // i
        }
    }
    void Draw()
    {
        // A fixed seed repeats the same sequence, and with it the same page. Adding or moving a
        // call of crt_rand would change the rest of the text.
        crt_srand(300);
        const int left = 250, right = PageWidth - 250;
        int line = 0;
        // Each paragraph takes 14 line positions: 13 lines of text and one left empty.
        for (int baseline = 340; baseline < PageHeight - 300; baseline += LinePitch, ++line) {
            if (line % 14 == 13) {
                continue; // paragraph break
            }
            // The last line of a paragraph ends after 3 to 7 eighths of the text width. With a
            // width of 1600 and a remainder of 2 it is 1600 * 5 / 8 = 1000 long.
            const int end = line % 14 == 12 ? left + (right - left) * (3 + crt_rand() % 5) / 8 : right;
            // The first line of a paragraph is indented by 60 pixels.
            int x = left + (line % 14 == 0 ? 60 : 0);
            while (x < end - 40) {
                // A word has 2 to 10 glyphs, fewer if the line runs out.
                const int glyphs = 2 + crt_rand() % 9;
                for (int g = 0; g < glyphs && x < end - 30; ++g) {
                    // Widths run from 14 to 25. As a glyph starts more than 30 before the end,
                    // even the widest one stays within the line.
                    const int width = 14 + crt_rand() % 12;
                    Glyph(x, baseline, width);
                    x += width + 4;
                }
                // Together with the 4 pixels after the last glyph this makes a gap of 26 between
                // words.
                x += 22;
            }
        }
    }

    static const int Stroke = 4;
    static const int XHeight = 26;
    static const int Ascender = 14;
    static const int Descender = 12;
    static const int LinePitch = 58;
    std::vector<uint8_t> mask;
};

// Holds one page of text in the forms that the libraries take, so that each side works on the same
// picture. The smart pointers and matrices manage themselves, while the PIX pointers have to be
// freed in Release.
struct CPages {
    LObj::CPtr<Image::IImage> Gray;
    LObj::CPtr<Image::IImage> RGB;
    LObj::CPtr<Image::IImage> BW;
    cv::Mat GrayMat;
    cv::Mat RGBMat;
    PIX* GrayPix = nullptr;
    PIX* RGBPix = nullptr;
    PIX* BWPix = nullptr;
    bool Made = false;

    void Make();
    // After this, pointers handed out earlier by the page functions must not be used. pixDestroy
    // also sets its pointer to null, and clearing Made means a later call of Pages would build the
    // set again.
    void Release()
    {
        Gray.Release();
        RGB.Release();
        BW.Release();
        pixDestroy(&GrayPix);
        pixDestroy(&RGBPix);
        pixDestroy(&BWPix);
        Made = false;
    }
};

// The single way to the pages: the first call builds them and later ones test a flag. A first call
// inside a timed run would add the building to its time, which is why RunAll calls MakePages
// early.
CPages& Pages()
{
    static CPages pages;
    if (!pages.Made) {
        pages.Made = true;
        pages.Make();
    }
    return pages;
}

// Writes all the forms in one pass over the mask, row by row, so that a pixel has the same ink and
// noise in each gray and each colour copy.
void CPages::Make()
{
    const CTextPage text;
    const std::vector<uint8_t>& mask = text.Mask();
    const auto services = Create<Image::IImageServices>(L"Image.ImageServices");
    const int w = PageWidth, h = PageHeight;
    Gray = services->CreateWritableGrayImage(w, h, 300);
    RGB = services->CreateWritableRGBImage(w, h, 300);
    BW = services->CreateWritableBWImage(w, h, 300);
    const auto grayWriter = LObj::CPtr<Image::IGrayImageWriter>(dynamic_cast<Image::IGrayImageWriter*>(Gray->GetWriter().Ptr()));
    const auto rgbWriter = LObj::CPtr<Image::IRGBImageWriter>(dynamic_cast<Image::IRGBImageWriter*>(RGB->GetWriter().Ptr()));
    const auto bwWriter = LObj::CPtr<Image::IRLEImageWriter>(dynamic_cast<Image::IRLEImageWriter*>(BW->GetWriter().Ptr()));
    GrayMat.create(h, w, CV_8UC1);
    RGBMat.create(h, w, CV_8UC3);
    GrayPix = pixCreate(w, h, 8);
    RGBPix = pixCreate(w, h, 32);
    BWPix = pixCreate(w, h, 1);
    // Seeded again after the text has been drawn, so the noise does not depend on how many random
    // numbers the text used.
    crt_srand(1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* ink = mask.data() + static_cast<size_t>(y) * w;
        Image::CGrayColor* gray = grayWriter->GetLineBuffer(y);
        Image::CRGBColor* rgb = rgbWriter->GetLineBuffer(y);
        int16_t* line = bwWriter->GetLineBuffer(y);
        // Leptonica's row length is counted in 32-bit words, which fits the pointer's type.
        l_uint32* grayRow = pixGetData(GrayPix) + y * pixGetWpl(GrayPix);
        l_uint32* rgbRow = pixGetData(RGBPix) + y * pixGetWpl(RGBPix);
        l_uint32* bwRow = pixGetData(BWPix) + y * pixGetWpl(BWPix);
        for (int x = 0; x < w; ++x) {
            // One number per pixel serves the gray value and all three colours. For ink and a
            // noise of 100 the gray ink value is 195 + 39 = 234, and blue, green and red are 90,
            // 40 and 25.
            const int noise = crt_rand();
            // Paper: light with a little noise; ink: dark blue, not quite black.
            const uint8_t g = ink[x] ? static_cast<uint8_t>(195 + noise % 61) : static_cast<uint8_t>(noise % 24);
            const Image::CRGBColor c = ink[x]
                ? Image::CRGBColor{ static_cast<uint8_t>(80 + noise % 30), static_cast<uint8_t>(40 + noise % 25), static_cast<uint8_t>(25 + noise % 20) }
                : Image::CRGBColor{ static_cast<uint8_t>(228 + noise % 20), static_cast<uint8_t>(236 + noise % 16), static_cast<uint8_t>(242 + noise % 13) };
            gray[x].Value = g;
            rgb[x] = c;
            // Our gray value counts ink, while OpenCV and Leptonica get brightness: an ink value
            // of 234 is stored as 21 in both.
            GrayMat.at<uint8_t>(y, x) = static_cast<uint8_t>(255 - g);
            // The channels go in as blue, green, red, the usual OpenCV order and the one that
            // Bytes yields for our images.
            RGBMat.at<cv::Vec3b>(y, x) = cv::Vec3b(c.Blue, c.Green, c.Red);
            SET_DATA_BYTE(grayRow, x, 255 - g);
            l_uint32 pixel = 0;
            composeRGBPixel(c.Red, c.Green, c.Blue, &pixel);
            rgbRow[x] = pixel;
            // pixCreate clears the image, so paper needs no write and just the ink bits are set.
            if (ink[x]) {
                SET_DATA_BIT(bwRow, x);
            }
        }
        // Packs the row as start and end pairs, the end being one past the last ink pixel. Ink at
        // 3 to 6 and at 10 gives 3, 7, 10, 11 and then the closing pair. Neighbouring ink pixels
        // go into one pair, so pairs are ordered and do not touch.
        int16_t* out = line;
        for (int x = 0; x < w;) {
            if (!ink[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && ink[x]) {
                ++x;
            }
            *out++ = static_cast<int16_t>(start);
            *out++ = static_cast<int16_t>(x);
        }
        *out++ = Image::RLE_END;
        *out++ = -1;
        // The writer is told the position just after the closing pair, so this has to follow both
        // of its writes.
        bwWriter->SetLineEnd(y, out);
        // The buffers are given back once the row is complete; none of the row pointers is used
        // after this.
        grayWriter->ReleaseLine(y);
        rgbWriter->ReleaseLine(y);
        bwWriter->ReleaseLine(y);
    }
}

template <class TReader> LObj::CPtr<TReader> ReaderOf(const Image::IImage* image)
{
    // A reader of another type gives null here, and the exception then shows up in RunAll as a
    // disagreement or a failed benchmark.
    LObj::CPtr<TReader> reader(dynamic_cast<TReader*>(image->GetReader().Ptr()));
    if (reader.IsNull()) {
        throw std::runtime_error("an image without the reader of its colority");
    }
    return reader;
}

// Asks for each row and lets it go before the next. DoNotOptimize keeps the otherwise unused read
// in the compiled loop.
template <class TReader> void ReadRows(const Image::IImage* image, int height)
{
    const LObj::CPtr<TReader> reader = ReaderOf<TReader>(image);
    for (int y = 0; y < height; ++y) {
        benchmark::DoNotOptimize(reader->GetLine(y));
        reader->ReleaseLine(y);
    }
}

// Three decimals, so 12.34567 becomes 12.346. RunAll also uses it for the ratios, which are not
// times.
std::string Shown(double milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", milliseconds);
    return text;
}

// Keeps the real time of every run by benchmark name: the median when repeated, else the single run.
class CCollector : public benchmark::ConsoleReporter {
public:
    // Called by the benchmark library with groups of finished runs. It stores what the ratio table
    // needs and then passes the runs on, so the usual console output still appears.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The function name leaves out suffixes the library adds for its settings, so it
            // equals the operation, a slash and the library as RunAll registered it.
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                // A failed run leaves no time, so the table shows a dash for it unless another run
                // of that name gave one.
                failed.push_back(name + ": " + run.error_message);
            } else if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : times.count(name) == 0) {
                // A plain run is stored if the name has no time yet, and a median replaces
                // whatever is there. Other aggregates, such as the mean, are passed over.
                times[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::vector<std::string> failed;
};

// Whether a benchmark filter (a regular expression, or one led by '-' to leave out) takes any run of the
// comparison, so that checks are run only for what will be timed.
bool Selected(const CComparison& comparison, const std::string& filter)
{
    // These three forms select everything, so no pattern is needed.
    if (filter.empty() || filter == "." || filter == "all") {
        return true;
    }
    const bool negative = filter[0] == '-';
    const std::regex pattern(negative ? filter.substr(1) : filter);
    for (const CComparison::CRun& run : comparison.Runs()) {
        // One selected run is enough to take the comparison. With the filter -opencv the run
        // gray_unsharp/opencv is left out, but gray_unsharp/leptonica does not match and so
        // selects it.
        if (std::regex_search(comparison.Operation() + "/" + run.Library, pattern) != negative) {
            return true;
        }
    }
    return false;
}

} // namespace

// Stores a copy; the constant true lets a file register its comparisons from the initialiser of a
// static variable.
bool Add(const CComparison& comparison)
{
    ComparisonList().push_back(comparison);
    return true;
}

const std::vector<CComparison>& Comparisons() { return ComparisonList(); }

// These accessors build the pages if need be and hand out pointers or references that the page set
// keeps owning, so callers must not free them.
const Image::IImage* GrayPage() { return Pages().Gray.Ptr(); }
const Image::IImage* RGBPage() { return Pages().RGB.Ptr(); }
const Image::IImage* BWPage() { return Pages().BW.Ptr(); }
const cv::Mat& GrayMat() { return Pages().GrayMat; }
const cv::Mat& RGBMat() { return Pages().RGBMat; }
PIX* GrayPix() { return Pages().GrayPix; }
PIX* RGBPix() { return Pages().RGBPix; }
PIX* BWPix() { return Pages().BWPix; }
void MakePages() { Pages(); }

bool IsRegistered(const wchar_t* name) { return !LObj::DoCreateObject(name).IsNull(); }

// Creates the transformer anew on each call, so its creation is part of each timed run.
LObj::CPtr<Image::IImage> RunByName(const wchar_t* transformer, const Image::IImage* image, const LObj::IObject* params)
{
    const auto object = Create<Image::IImageTransformer>(transformer);
    LObj::CPtr<Image::IImage> result;
    object->Transform(result, image, params, nullptr);
    return result;
}

// Picks the reader by the image's colority; whatever is neither black and white nor gray is read
// as colour.
void ReadEveryRow(const Image::IImage* image)
{
    const int height = image->GetImageInfo()->GetHeight();
    switch (image->GetColority()) {
    case Image::C_BW: ReadRows<Image::IRLEImageReader>(image, height); break;
    case Image::C_Gray: ReadRows<Image::IGrayImageReader>(image, height); break;
    default: ReadRows<Image::IRGBImageReader>(image, height); break;
    }
}

// Gives the pixels in one common layout without row padding, so that results of different
// libraries can be compared byte by byte.
CBytes Bytes(const Image::IImage* image)
{
    const auto info = image->GetImageInfo();
    const int w = info->GetWidth(), h = info->GetHeight();
    CBytes bytes;
    if (image->GetColority() == Image::C_BW) {
        bytes.assign(static_cast<size_t>(w) * h, 0);
        const auto reader = ReaderOf<Image::IRLEImageReader>(image);
        for (int y = 0; y < h; ++y) {
            // Steps from pair to pair until the end mark. The second number is exclusive, so 10,
            // 11 sets the single pixel 10.
            for (const int16_t* line = reader->GetLine(y); line[0] != Image::RLE_END; line += 2) {
                std::fill(bytes.begin() + static_cast<size_t>(y) * w + line[0], bytes.begin() + static_cast<size_t>(y) * w + line[1], 1);
            }
            reader->ReleaseLine(y);
        }
    } else if (image->GetColority() == Image::C_Gray) {
        const auto reader = ReaderOf<Image::IGrayImageReader>(image);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = &reader->GetLine(y)->Value;
            bytes.insert(bytes.end(), row, row + w);
            reader->ReleaseLine(y);
        }
    } else {
        const auto reader = ReaderOf<Image::IRGBImageReader>(image);
        for (int y = 0; y < h; ++y) {
            // Relies on a row being w adjacent pixels of three bytes each, starting with blue.
            const uint8_t* row = &reader->GetLine(y)->Blue;
            bytes.insert(bytes.end(), row, row + 3 * w);
            reader->ReleaseLine(y);
        }
    }
    return bytes;
}

CBytes Bytes(const cv::Mat& mat)
{
    CBytes bytes;
    for (int y = 0; y < mat.rows; ++y) {
        // Takes each row by its own pointer, since a matrix that is a view or padded is not one
        // solid block.
        bytes.insert(bytes.end(), mat.ptr<uint8_t>(y), mat.ptr<uint8_t>(y) + mat.cols * mat.elemSize());
    }
    return bytes;
}

// Depth 32 gives three bytes per pixel and depth 8 gives one; other depths are read as single
// bits, so 0 or 1 per pixel with 1 for ink.
CBytes Bytes(PIX* pix)
{
    const int w = pixGetWidth(pix), h = pixGetHeight(pix), d = pixGetDepth(pix);
    CBytes bytes;
    bytes.reserve(static_cast<size_t>(w) * h * (d == 32 ? 3 : 1));
    for (int y = 0; y < h; ++y) {
        l_uint32* row = pixGetData(pix) + y * pixGetWpl(pix);
        for (int x = 0; x < w; ++x) {
            if (d == 32) {
                l_int32 r, g, b;
                extractRGBValues(row[x], &r, &g, &b);
                bytes.push_back(static_cast<uint8_t>(b));
                bytes.push_back(static_cast<uint8_t>(g));
                bytes.push_back(static_cast<uint8_t>(r));
            } else if (d == 8) {
                bytes.push_back(static_cast<uint8_t>(GET_DATA_BYTE(row, x)));
            } else {
                bytes.push_back(static_cast<uint8_t>(GET_DATA_BIT(row, x)));
            }
        }
    }
    return bytes;
}

// Turns brightness into ink or back, for comparing gray results of OpenCV or Leptonica with ours.
CBytes Inverted(CBytes bytes)
{
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(255 - b);
    }
    return bytes;
}

std::string Differences(const CBytes& ours, const CBytes& theirs, int tolerance)
{
    // Sizes are compared first, as the loop below reads both lists by the same index.
    if (ours.size() != theirs.size()) {
        return "sizes differ: " + std::to_string(ours.size()) + " and " + std::to_string(theirs.size()) + " bytes";
    }
    size_t count = 0, first = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        // The bytes are widened to int before subtracting, so 10 - 12 is -2 and does not wrap
        // around. A difference equal to the tolerance still passes.
        if (std::abs(ours[i] - theirs[i]) > tolerance && count++ == 0) {
            first = i;
        }
    }
    if (count == 0) {
        return "";
    }
    return std::to_string(count) + " bytes differ, the first at byte " + std::to_string(first) + ": "
        + std::to_string(ours[first]) + " and " + std::to_string(theirs[first]);
}

// Selects the comparisons, checks that their results agree, times them and prints the ratios. It
// returns 1 when a check disagrees or a benchmark fails, and 0 otherwise.
int RunAll(int argc, char** argv)
{
    bool quick = false;
    bool minTimeGiven = false;
    bool repetitionsGiven = false;
    std::string filter;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            // This flag is kept from the benchmark library, which does not know it.
            quick = true;
        } else {
            if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) {
                // The 19 characters skipped are the flag's name with its equals sign. If the flag
                // is given twice, the later value is kept.
                filter = argv[i] + 19;
            }
            minTimeGiven = minTimeGiven || std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
            repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    // Added after counting, so the list ends in null as argv does while count covers just the real
    // arguments.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    // OpenCV is held to one thread, so that its times do not gain from parallel work.
    cv::setNumThreads(1);
    // Builds the pages now, outside any timed run.
    MakePages();

    // Holds pointers into the registry, so no comparison may be added from here on, as a growing
    // vector moves its elements.
    std::vector<const CComparison*> active;
    for (const CComparison& comparison : Comparisons()) {
        if (!Selected(comparison, filter)) {
            continue;
        }
        bool available = true;
        // Goes through all the names even after one is missing, so that each missing one is
        // reported.
        for (const std::wstring& name : comparison.Required()) {
            if (!IsRegistered(name.c_str())) {
                std::printf("skip  %-28s %ls is not registered\n", comparison.Operation().c_str(), name.c_str());
                available = false;
            }
        }
        if (available) {
            active.push_back(&comparison);
        }
    }

    bool agreed = true;
    for (const CComparison* comparison : active) {
        for (const auto& check : comparison->Checks()) {
            std::string why;
            // An exception counts as a disagreement of that check, and the remaining checks still
            // run.
            try {
                why = check();
            } catch (const std::exception& error) {
                why = std::string("threw: ") + error.what();
            }
            std::printf("check %-28s %s\n", comparison->Operation().c_str(), why.empty() ? "agrees" : ("DISAGREES: " + why).c_str());
            agreed = agreed && why.empty();
        }
    }
    // Times of results that differ would not compare like with like, so one disagreement ends the
    // whole run before timing.
    if (!agreed) {
        std::fprintf(stderr, "tessel_bench: the results of some comparisons disagree; no timing done\n");
        Pages().Release();
        return 1;
    }

    for (const CComparison* comparison : active) {
        for (const CComparison::CRun& run : comparison->Runs()) {
            // The body is copied here and again into the lambda, so the benchmark holds its own
            // function.
            const std::function<void()> body = run.Run;
            auto* registered = benchmark::RegisterBenchmark((comparison->Operation() + "/" + run.Library).c_str(),
                [body](benchmark::State& state) {
                    for (auto _ : state) {
                        try {
                            body();
                        } catch (const std::exception& error) {
                            // The library needs the loop to be left after an error is set, hence
                            // the break. The message reaches the collector as a failed run.
                            state.SkipWithError(error.what());
                            break;
                        }
                    }
                });
            // Milliseconds here are what makes the collected times fit the table's ms column.
            registered->Unit(benchmark::kMillisecond)->UseRealTime();
            // Settings of a benchmark win over the command line's, so they are only made where it says nothing.
            if (quick) {
                // With --short each body is timed for a single pass, which shows that it runs but
                // gives a rough time.
                registered->Iterations(1);
            } else {
                if (!minTimeGiven) {
                    registered->MinTime(0.5);
                }
                if (!repetitionsGiven) {
                    // Three repetitions give the collector a median, and only the aggregates are
                    // reported.
                    registered->Repetitions(3)->ReportAggregatesOnly(true);
                }
            }
        }
    }
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\n%-28s %-18s %12s %14s\n", "operation", "library", "ms", "ours / theirs");
    for (const CComparison* comparison : active) {
        // A time of -1 marks a run without a result, either filtered out or failed.
        const auto timeOf = [&](const CComparison::CRun& run) {
            const auto found = collector.times.find(comparison->Operation() + "/" + run.Library);
            return found == collector.times.end() ? -1.0 : found->second;
        };
        bool ran = false;
        for (const CComparison::CRun& run : comparison->Runs()) {
            ran = ran || timeOf(run) >= 0;
        }
        // A comparison without a single time gets no rows in the table.
        if (!ran) {
            continue;
        }
        double ours = -1;
        for (const CComparison::CRun& run : comparison->Runs()) {
            if (run.IsOurs) {
                // Found in a pass of its own, because rows printed before our run need this time
                // as well. If several runs are marked as ours, the last one counts.
                ours = timeOf(run);
            }
        }
        const char* operation = comparison->Operation().c_str();
        for (const CComparison::CRun& run : comparison->Runs()) {
            const double time = timeOf(run);
            const std::string shown = time < 0 ? "-" : Shown(time);
            // Ours 12 ms against theirs 8 ms shows 1.500, so a value above 1 means that we are
            // slower. The column stays empty for our own row and where either time is missing or
            // zero.
            const std::string ratio = run.IsOurs || ours <= 0 || time <= 0 ? "" : Shown(ours / time);
            std::printf("%-28s %-18s %12s %14s\n", operation, run.Library.c_str(), shown.c_str(), ratio.c_str());
            // The operation's name is printed on the first row of its group and left blank on the
            // rest.
            operation = "";
        }
    }
    for (const std::string& failure : collector.failed) {
        std::fprintf(stderr, "tessel_bench: %s\n", failure.c_str());
    }
    std::fflush(stdout);
    // The pages are freed after the last benchmark and check have used them.
    Pages().Release();
    return collector.failed.empty() ? 0 : 1;
}

} // namespace Bench
