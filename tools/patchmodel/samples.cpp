// Text pages restyled (paper tone, contrast, noise) and picture-like fields built from a few smooth layers; every
// draw from the C runtime's generator, reseeded per sample.
#include "samples.h"
#include <algorithm>
#include <cmath>
#include <crt/crt.h>
#include "scanpages.h"

namespace PatchModel {

namespace {

const int sampleSide = 320;

double Uniform(double low, double high)
{
    return low + (high - low) * crt_rand() / static_cast<double>(CRT_RAND_MAX);
}

int Draw(int range)
{
    return crt_rand() % range;
}

uint8_t Clamp(double value)
{
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, std::round(value))));
}

// Zero-mean noise of about the given spread (a sum of three uniform draws).
double Noise(double spread)
{
    return spread * (Uniform(-1, 1) + Uniform(-1, 1) + Uniform(-1, 1)) / 1.7;
}

// Values on a coarse grid of the given cell, bilinearly interpolated: smooth noise of values 0..1.
std::vector<double> SmoothNoise(int width, int height, int cell)
{
    const int gw = width / cell + 2;
    const int gh = height / cell + 2;
    std::vector<double> grid(static_cast<size_t>(gw) * gh);
    for (double& v : grid) {
        v = Uniform(0, 1);
    }
    std::vector<double> field(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int gy = y / cell;
        const double fy = (y % cell + 0.5) / cell;
        for (int x = 0; x < width; ++x) {
            const int gx = x / cell;
            const double fx = (x % cell + 0.5) / cell;
            const double a = grid[static_cast<size_t>(gy) * gw + gx] * (1 - fx) + grid[static_cast<size_t>(gy) * gw + gx + 1] * fx;
            const double b = grid[static_cast<size_t>(gy + 1) * gw + gx] * (1 - fx) + grid[static_cast<size_t>(gy + 1) * gw + gx + 1] * fx;
            // Smoothstep between rows, so the field has no visible creases.
            const double t = fy * fy * (3 - 2 * fy);
            field[static_cast<size_t>(y) * width + x] = a * (1 - t) + b * t;
        }
    }
    return field;
}

} // namespace

CSample MakeTextSample(unsigned seed, int index)
{
    crt_srand(seed * 7919u + static_cast<unsigned>(index) * 2u + 1u);
    const int resolution = 150 + Draw(251);
    const unsigned pageSeed = static_cast<unsigned>(crt_rand());
    const double paper = Uniform(-20, 40);
    const double contrast = Uniform(0.8, 1.15);
    const double noise = Uniform(0, 8);
    const unsigned restyleSeed = static_cast<unsigned>(crt_rand());
    const ScanPages::CScanPage page = ScanPages::MakeScanPage(sampleSide, sampleSide, resolution, pageSeed);
    crt_srand(restyleSeed);
    CSample sample;
    sample.Width = page.Width;
    sample.Height = page.Height;
    sample.Ink.resize(page.Ink.size());
    for (size_t i = 0; i < page.Ink.size(); ++i) {
        sample.Ink[i] = Clamp(paper + page.Ink[i] * contrast + Noise(noise));
    }
    return sample;
}

CSample MakePhotoSample(unsigned seed, int index)
{
    crt_srand(seed * 104729u + static_cast<unsigned>(index) * 2u + 2u);
    CSample sample;
    sample.Width = sampleSide;
    sample.Height = sampleSide;
    const int w = sample.Width, h = sample.Height;
    std::vector<double> field(static_cast<size_t>(w) * h, 0.0);
    // A gradient at any angle across a mid tone.
    const double angle = Uniform(0, 6.283185307179586);
    const double slope = Uniform(0.1, 0.9);
    const double base = Uniform(60, 200);
    // Blurred noise of a coarse cell, and a few large soft areas of dark or light.
    const int cell = 24 + Draw(72);
    const double noiseAmplitude = Uniform(30, 160);
    const std::vector<double> smooth = SmoothNoise(w, h, cell);
    const int areas = Draw(4);
    struct CArea {
        double X, Y, R, Value, Edge;
    } shapes[4];
    for (int a = 0; a < areas; ++a) {
        shapes[a] = { Uniform(0, w), Uniform(0, h), Uniform(40, 180), Uniform(0, 1) < 0.5 ? Uniform(0, 60) : Uniform(190, 255),
            Uniform(4, 30) };
    }
    const double grain = Uniform(0, 4);
    const double cs = std::cos(angle), sn = std::sin(angle);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double v = base + slope * ((x - w / 2) * cs + (y - h / 2) * sn) + noiseAmplitude * (smooth[static_cast<size_t>(y) * w + x] - 0.5);
            for (int a = 0; a < areas; ++a) {
                const double d = std::hypot(x - shapes[a].X, y - shapes[a].Y) - shapes[a].R;
                const double t = 1.0 / (1.0 + std::exp(d / shapes[a].Edge));
                v = v * (1 - t) + shapes[a].Value * t;
            }
            field[static_cast<size_t>(y) * w + x] = v + Noise(grain);
        }
    }
    sample.Ink.resize(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        sample.Ink[i] = Clamp(field[i]);
    }
    return sample;
}

} // namespace PatchModel
