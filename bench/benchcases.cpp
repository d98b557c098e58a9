// The benchmark's registry of cases (the comparisons the families add), our road through the module and the
// agreement checks' byte views.
#include "benchcommon.h"
#include <cstdlib>
#include <cstring>
#include <benchmark/benchmark.h>

namespace Bench {

// Adds a run marked as ours, the one that the report divides by the others. As with the other
// setters, returning the object lets a comparison be written as one chained expression.
CComparison& CComparison::Ours(std::function<void()> run, std::string label)
{
    runs.push_back(CRun{ std::move(label), std::move(run), true });
    return *this;
}

CComparison& CComparison::Theirs(std::string library, std::function<void()> run)
{
    runs.push_back(CRun{ std::move(library), std::move(run), false });
    return *this;
}

// A check returns an empty string when the results agree and otherwise the reason why they do not.
CComparison& CComparison::Check(std::function<std::string()> check)
{
    checks.push_back(std::move(check));
    return *this;
}

// A comparison may name several objects, and each must be registered for it to run.
CComparison& CComparison::Requires(std::wstring registeredName)
{
    required.push_back(std::move(registeredName));
    return *this;
}

namespace {

std::vector<CComparison>& ComparisonList()
{
    // A static inside the function is built on first use, so registrations from other files'
    // static initialisers find a ready list whatever order those files start in.
    static std::vector<CComparison> list;
    return list;
}

template <class TReader> LObj::CPtr<TReader> ReaderOf(const Image::IImage* image)
{
    // The cast gives null when the image offers another kind of reader, which the test below turns
    // into an exception.
    LObj::CPtr<TReader> reader(dynamic_cast<TReader*>(image->GetReader().Ptr()));
    if (reader.IsNull()) {
        throw std::runtime_error("an image without the reader of its colority");
    }
    return reader;
}

// FNV-1a over 8-byte words: the digest of the images the checks read.
uint64_t digest = 0;

// Mixes the bytes into the running digest, so both content and order of the calls count. For 19
// bytes it takes two words of 8 and then 3 single bytes. From a digest of 0, zero bytes would
// leave it at 0, so ResetImageDigest should come first.
void Fold(const uint8_t* bytes, size_t count)
{
    const uint64_t prime = 1099511628211ull;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        // Copying avoids reading a word from an address that may not be aligned for it.
        std::memcpy(&word, bytes + i, 8);
        digest = (digest ^ word) * prime;
    }
    for (; i < count; ++i) {
        digest = (digest ^ bytes[i]) * prime;
    }
}

template <class TReader> void ReadRows(const Image::IImage* image, int height)
{
    const LObj::CPtr<TReader> reader = ReaderOf<TReader>(image);
    for (int y = 0; y < height; ++y) {
        // Keeps the compiler from dropping the read, since nothing else uses the line.
        benchmark::DoNotOptimize(reader->GetLine(y));
        reader->ReleaseLine(y);
    }
}

} // namespace

bool Add(const CComparison& comparison)
{
    ComparisonList().push_back(comparison);
    return true;
}

const std::vector<CComparison>& Comparisons() { return ComparisonList(); }
// Tests the name by creating an object, which is dropped at once.
bool IsRegistered(const wchar_t* name) { return !LObj::DoCreateObject(name).IsNull(); }

// The parameters may be null, and the result is owned by the returned pointer.
LObj::CPtr<Image::IImage> RunByName(const wchar_t* transformer, const Image::IImage* image, const LObj::IObject* params)
{
    const auto object = Create<Image::IImageTransformer>(transformer);
    LObj::CPtr<Image::IImage> result;
    object->Transform(result, image, params, nullptr);
    return result;
}

void ReadEveryRow(const Image::IImage* image)
{
    const int height = image->GetImageInfo()->GetHeight();
    switch (image->GetColority()) {
    case Image::C_BW: ReadRows<Image::IRLEImageReader>(image, height); break;
    case Image::C_Gray: ReadRows<Image::IGrayImageReader>(image, height); break;
    default: ReadRows<Image::IRGBImageReader>(image, height); break;
    }
}

// Flattens an image row by row without padding: one byte of 0 or 1 per black and white pixel, one
// byte per gray pixel, and blue, green, red per colour pixel. It also folds the image into the
// digest, which the OpenCV and Leptonica overloads do not.
CBytes Bytes(const Image::IImage* image)
{
    const auto info = image->GetImageInfo();
    const int w = info->GetWidth(), h = info->GetHeight();
    CBytes bytes;
    if (image->GetColority() == Image::C_BW) {
        bytes.assign(static_cast<size_t>(w) * h, 0);
        const auto reader = ReaderOf<Image::IRLEImageReader>(image);
        for (int y = 0; y < h; ++y) {
            // The line is a list of start and end pairs with the end left out: the pair 3, 7 sets
            // pixels 3 to 6. A row without ink starts with the end mark and stays zero.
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
            // The copy takes 3 * w bytes from the first blue value, so it relies on pixels of
            // three adjacent bytes without padding.
            const uint8_t* row = &reader->GetLine(y)->Blue;
            bytes.insert(bytes.end(), row, row + 3 * w);
            reader->ReleaseLine(y);
        }
    }
    // Folding the size in tells apart images with equal bytes but another shape, such as 2 x 3 and
    // 3 x 2.
    const int size[2] = { w, h };
    Fold(reinterpret_cast<const uint8_t*>(size), sizeof size);
    Fold(bytes.data(), bytes.size());
    return bytes;
}

// Sets the standard 64-bit FNV offset basis, the starting value for a new digest.
void ResetImageDigest() { digest = 14695981039346656037ull; }
uint64_t ImageDigest() { return digest; }

CBytes Bytes(const cv::Mat& mat)
{
    CBytes bytes;
    for (int y = 0; y < mat.rows; ++y) {
        // Rows are copied one at a time because a matrix may have unused bytes between them.
        bytes.insert(bytes.end(), mat.ptr<uint8_t>(y), mat.ptr<uint8_t>(y) + mat.cols * mat.elemSize());
    }
    return bytes;
}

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
                // Blue goes first to match the byte order of our colour images and of OpenCV.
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

// Takes a copy, so the caller's bytes stay as they were. Inverting twice gives the original value:
// 201 becomes 54 and then 201 again.
CBytes Inverted(CBytes bytes)
{
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(255 - b);
    }
    return bytes;
}

std::string Differences(const CBytes& ours, const CBytes& theirs, int tolerance)
{
    if (ours.size() != theirs.size()) {
        return "sizes differ: " + std::to_string(ours.size()) + " and " + std::to_string(theirs.size()) + " bytes";
    }
    size_t count = 0, first = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        // The counter moves on only for a byte beyond the tolerance, and its old value of 0 picks
        // out the first. For 10, 20, 30 against 10, 22, 33 with tolerance 1, two bytes differ and
        // the first is byte 1.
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

} // namespace Bench
