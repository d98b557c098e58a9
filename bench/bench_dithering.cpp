// Dithering beside Leptonica: error diffusion of the gray page against pixDitherToBinary. The two spread
// the error differently, so they agree in tone, not pixel by pixel: the check compares the share of black
// pixels over blocks of the page.
#include <cmath>
#include <sstream>
#include "benchcommon.h"
#include "iditheringbinarizationparams.h"

namespace {

using Bench::CBytes;

LObj::CPtr<Image::IImage> Dithered(const Image::IImage* page, int method)
{
    const auto params = Bench::Create<Image::IDitheringBinarizationParams>(L"Image.DitheringBinarizationParams");
    params->SetMethod(method);
    return Bench::RunByName(L"Image.DitheringBinarizer", page, params.Ptr());
}

void Drop(PIX* pix) { pixDestroy(&pix); }

// "" when every block of 64 x 64 pixels holds shares of black within tolerance of each other.
std::string SameTone(const CBytes& ours, const CBytes& theirs, double tolerance)
{
    const int block = 64;
    int worstX = 0;
    int worstY = 0;
    double worst = 0;
    for (int y0 = 0; y0 + block <= Bench::PageHeight; y0 += block) {
        for (int x0 = 0; x0 + block <= Bench::PageWidth; x0 += block) {
            int difference = 0;
            for (int y = y0; y < y0 + block; ++y) {
                for (int x = x0; x < x0 + block; ++x) {
                    const size_t i = static_cast<size_t>(y) * Bench::PageWidth + x;
                    difference += ours[i] - theirs[i];
                }
            }
            const double share = std::fabs(static_cast<double>(difference)) / (block * block);
            if (share > worst) {
                worst = share;
                worstX = x0;
                worstY = y0;
            }
        }
    }
    if (worst <= tolerance) {
        return "";
    }
    std::ostringstream text;
    text << "black shares differ by " << worst << " in the block at (" << worstX << ", " << worstY << ")";
    return text.str();
}

const bool registered[] = {
    Bench::Add(Bench::CComparison("gray_error_diffusion")
        .Requires(L"Image.DitheringBinarizer")
        .Ours([] { Bench::ReadEveryRow(Dithered(Bench::GrayPage(), Image::DM_ErrorDiffusion).Ptr()); })
        .Theirs("leptonica", [] { Drop(pixDitherToBinary(Bench::GrayPix())); })
        .Check([] {
            PIX* pix = pixDitherToBinary(Bench::GrayPix());
            const CBytes leptonica = Bench::Bytes(pix);
            Drop(pix);
            return SameTone(Bench::Bytes(Dithered(Bench::GrayPage(), Image::DM_ErrorDiffusion).Ptr()), leptonica, 0.05);
        })),
};

} // namespace
