// A plain reference of the patch features: runs found by walking each row and each column of a patch to the end
// of every run of one colour, the grid, the black-part test and the normalised vectors, from the rules.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace PatchFeaturesReference {

struct CSettings {
    int MaxStrokeLength = 16;
    int PatchSize = 64;
    double Offset = 0.05;
    double MinBlackPart = 0.02;
    int Threshold = 128;
};

// White rows, white columns, black rows, black columns.
typedef std::array<std::vector<int>, 4> CHistograms;

// The patch of side size at (x0, y0) of a gray image of the given width (ink bytes).
inline CHistograms Histograms(const std::vector<uint8_t>& ink, int width, int x0, int y0, int size, int threshold,
    int bins)
{
    CHistograms h;
    for (std::vector<int>& bin : h) {
        bin.assign(static_cast<size_t>(bins), 0);
    }
    const auto black = [&](int x, int y) { return ink[static_cast<size_t>(y0 + y) * width + x0 + x] > threshold; };
    const auto record = [&](bool isBlack, bool alongRows, int length) {
        ++h[(isBlack ? 2 : 0) + (alongRows ? 0 : 1)][static_cast<size_t>(std::min(length, bins) - 1)];
    };
    for (int line = 0; line < size; ++line) {
        for (int along = 0; along < 2; ++along) {
            int start = 0;
            while (start < size) {
                const bool colour = along == 0 ? black(start, line) : black(line, start);
                int end = start;
                while (end < size && (along == 0 ? black(end, line) : black(line, end)) == colour) {
                    ++end;
                }
                record(colour, along == 0, end - start);
                start = end;
            }
        }
    }
    return h;
}

struct CPatch {
    int Left, Top, Right, Bottom;
    std::vector<float> Features;
};

inline std::vector<CPatch> Features(const std::vector<uint8_t>& ink, int width, int height, const CSettings& s)
{
    const long dx = std::lround(width * s.Offset);
    const long dy = std::lround(height * s.Offset);
    const long columns = (width - 2 * dx - 1) / s.PatchSize;
    const long rows = (height - 2 * dy - 1) / s.PatchSize;
    std::vector<CPatch> patches;
    for (long i = 0; i < columns; ++i) {
        for (long j = 0; j < rows; ++j) {
            const int x0 = static_cast<int>(dx + i * s.PatchSize);
            const int y0 = static_cast<int>(dy + j * s.PatchSize);
            const CHistograms h = Histograms(ink, width, x0, y0, s.PatchSize, s.Threshold, s.MaxStrokeLength);
            long blackPixels = 0;
            for (int b = 0; b < s.MaxStrokeLength; ++b) {
                blackPixels += (b + 1L) * h[3][static_cast<size_t>(b)];
            }
            const double area = static_cast<double>(s.PatchSize) * s.PatchSize;
            if (!(blackPixels / area > s.MinBlackPart && (area - blackPixels) / area > s.MinBlackPart)) {
                continue;
            }
            CPatch patch { x0, y0, x0 + s.PatchSize, y0 + s.PatchSize, {} };
            for (const std::vector<int>& bins : h) {
                long runs = 0;
                for (int count : bins) {
                    runs += count;
                }
                for (int count : bins) {
                    patch.Features.push_back(static_cast<float>(count) * (1.0f / static_cast<float>(runs + 1)));
                }
            }
            patches.push_back(patch);
        }
    }
    return patches;
}

} // namespace PatchFeaturesReference
