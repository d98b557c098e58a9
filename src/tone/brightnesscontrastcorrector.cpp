// The five tone curves, their folding into one table, and the brightness and contrast fetcher.
#include "brightnesscontrastcorrector.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "toolset/bytetable.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Turns five settings into one 256-entry byte table and runs rows through it. Each curve is
// written as a change per input byte; Build fills the five change tables, Fold combines them, and
// the constructor stores the outcome, so Fetch does a single lookup for each byte. Gray needs one
// more step, because its bytes are ink density while the curves work on brightness.
const double MinAngle = 45.0;
const double MaxAngle = 70.0;
const double DegreesToRadians = 0.017453292519943295;

// The slope of a setting's curve: the angle 45 + 25 |p| / 100 degrees, in this order of operations.
double CurveSlope(int p)
{
    // Both branches give slope 1 at no change and about 2.75 at either end. For p = 50 the angle
    // is 57.5 degrees; for p = -40 it is -25 * 60 * 0.01 + 70 = 55.
    if (p > 0) {
        return std::tan((((MaxAngle - MinAngle) * p) * 0.01 + MinAngle) * DegreesToRadians);
    }
    return std::tan((((MinAngle - MaxAngle) * (p + 100)) * 0.01 + MaxAngle) * DegreesToRadians);
}

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
// Truncation towards zero of a value the callers keep inside the int range.
int Trunc(double v) { return static_cast<int>(v); }

void BrightnessCurve(int p, int32_t* d)
{
    // Adding 100 first keeps the dividend from going negative, so the division rounds down for
    // both signs: 10 gives 280 - 255 = 25, and -10 gives 229 - 255 = -26.
    const int offset = (p + 100) * 510 / 200 - 255;
    for (int i = 0; i < 256; ++i) {
        d[i] = Clamp(i + offset, 0, 255) - i;
    }
}

void ContrastCurve(int p, int32_t* d)
{
    if (p > 0) {
        // The constant makes the line pass through 128, so mid-gray stays put while both sides
        // move away from it.
        const double t = CurveSlope(p), c = (1 - t) * 128.0;
        for (int i = 0; i < 256; ++i) {
            d[i] = Clamp(Trunc(i * t + c), 0, 255) - i;
        }
    } else if (p < 0) {
        // Lowering squeezes the range around 128 instead of tilting by an angle. At -50, v is 127
        // and w is 64, so outputs run from 64 to 192; at -100 everything becomes 128.
        const int v = (p + 100) * 255 / 100, w = (v + 1) / 2;
        for (int i = 0; i < 256; ++i) {
            d[i] = Clamp(128 - w + 2 * w * i / 255, 0, 255) - i;
        }
    }
}

void ExposureCurve(int p, int32_t* d)
{
    const double t = CurveSlope(p);
    if (p > 0) {
        for (int i = 0; i < 256; ++i) {
            d[i] = std::min(Trunc(i * t), 255) - i;
        }
    } else if (p < 0) {
        // This line turns about 255: white stays and darker values fall. At -100, input 200
        // becomes 103.
        const double c = (1 - t) * 255.0;
        for (int i = 0; i < 256; ++i) {
            d[i] = std::max(Trunc(i * t + c), 0) - i;
        }
    }
}

void HighlightsCurve(int p, int32_t* d)
{
    const double t = CurveSlope(p);
    if (p > 0) {
        // Raising turns about 128, which joins the untouched lower half without a jump.
        const double c = (1 - t) * 128.0;
        for (int i = 128; i < 256; ++i) {
            d[i] = std::min(Trunc(i * t + c), 255) - i;
        }
    } else if (p < 0) {
        // Lowering turns about 255, and the floor of 128 keeps highlights from dropping into the
        // shadow half.
        const double c = (1 - t) * 255.0;
        for (int i = 128; i < 256; ++i) {
            d[i] = std::max(Trunc(i * t + c), 128) - i;
        }
    }
}

void ShadowsCurve(int p, int32_t* d)
{
    const double t = CurveSlope(p);
    if (p > 0) {
        for (int i = 0; i < 128; ++i) {
            // The cap of 128 keeps raised shadows from passing the start of the upper half.
            d[i] = std::min(Trunc(i * t), 128) - i;
        }
    } else if (p < 0) {
        const double c = (1 - t) * 128.0;
        for (int i = 0; i < 128; ++i) {
            d[i] = std::max(Trunc(i * t + c), 0) - i;
        }
    }
}

// Called in the constructor's initializer list, so a bitonal image is refused before the base
// class is built on it.
const IImage* CheckedCorrectorSource(const IImage* image)
{
    if (CheckedPointer(image)->GetColority() == C_BW) {
        LObj::GenerateInternalError("brightnesscontrastcorrector", 61);
    }
    return image;
}

} // namespace

void BuildBrightnessContrastCurves(const int settings[BC_Count], int32_t offsets[BC_Count][256])
{
    // The zeros must be in place first: four of the curves write nothing at setting 0, and
    // highlights and shadows each fill just half of their table.
    std::memset(offsets, 0, sizeof(int32_t) * BC_Count * 256);
    BrightnessCurve(settings[BC_Brightness], offsets[BC_Brightness]);
    ContrastCurve(settings[BC_Contrast], offsets[BC_Contrast]);
    ExposureCurve(settings[BC_Exposure], offsets[BC_Exposure]);
    HighlightsCurve(settings[BC_Highlights], offsets[BC_Highlights]);
    ShadowsCurve(settings[BC_Shadows], offsets[BC_Shadows]);
}

void FoldBrightnessContrastCurves(const int32_t offsets[BC_Count][256], uint8_t table[256])
{
    for (int b = 0; b < 256; ++b) {
        // The sum is clamped because it is the index into the contrast table. With brightness 10,
        // contrast 50 and the rest 0, input 100 becomes 125 and then 123.
        const int u = Clamp(b + offsets[BC_Brightness][b] + offsets[BC_Exposure][b] + offsets[BC_Highlights][b]
                + offsets[BC_Shadows][b], 0, 255);
        table[b] = static_cast<uint8_t>(Clamp(u + offsets[BC_Contrast][u], 0, 255));
    }
}

template <class TColor>
CBrightnessContrastCorrector<TColor>::CBrightnessContrastCorrector(const IImage* image,
    const IBrightnessContrastCorrectionParams* params) : CSimpleTransformationBase(CheckedCorrectorSource(image))
{
    GetImageReader(image, reader);
    const int settings[BC_Count] = { params->GetBrightness(), params->GetContrast(), params->GetExposure(),
        params->GetHighlights(), params->GetShadows() };
    // Checked before the curves are built, which keeps the slope angle within 45..70 degrees,
    // where the tangent is finite.
    for (const int p : settings) {
        if (p < -100 || p > 100) {
            LObj::GenerateInternalError("brightnesscontrastcorrector", 73);
        }
    }
    int32_t offsets[BC_Count][256];
    BuildBrightnessContrastCurves(settings, offsets);
    FoldBrightnessContrastCurves(offsets, table);
    if (CPixelTraits<TColor>::Colority == C_Gray) {
        // Ink density d is brightness 255 - d, before the curves and after them.
        uint8_t brightness[256];
        // The copy is needed because entry d reads entry 255 - d; in place, the upper half would
        // read entries already rewritten.
        std::memcpy(brightness, table, sizeof(table));
        for (int d = 0; d < 256; ++d) {
            table[d] = static_cast<uint8_t>(255 - brightness[255 - d]);
        }
    }
}

template <class TColor>
void CBrightnessContrastCorrector<TColor>::Fetch(int row, typename CPixelTraits<TColor>::Writer* writer)
{
    if (row < 0 || row >= height) {
        LObj::GenerateInternalError("brightnesscontrastcorrector", 95);
    }
    const uint8_t* source = reinterpret_cast<const uint8_t*>(reader->GetLine(row));
    uint8_t* target = reinterpret_cast<uint8_t*>(CheckedPointer(writer)->GetLineBuffer(row));
    MapBytesThroughTable(source, target, CPixelTraits<TColor>::Channels * width, table);
    reader->ReleaseLine(row);
    writer->ReleaseLine(row);
}

// The template bodies are in this file and the header declares both as extern, so a further colour
// type needs its own line here.
template class CBrightnessContrastCorrector<CGrayColor>;
template class CBrightnessContrastCorrector<CRGBColor>;

} // namespace Image
