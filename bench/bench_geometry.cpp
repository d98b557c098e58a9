// Transposition and mirroring beside OpenCV and Leptonica. (The bitonal transposition is timed with the
// conversions.)
#include <opencv2/core.hpp>
#include "benchcommon.h"
#include "imirrorparams.h"

namespace {

using Bench::CBytes;

// Passes no parameter object; the page is the transformer's only input.
LObj::CPtr<Image::IImage> Transposed(const Image::IImage* page)
{
    return Bench::RunByName(L"Image.TranspositionImageTransformer", page, nullptr);
}

// direction 0: left to right, 1: top to bottom.
LObj::CPtr<Image::IImage> Mirrored(const Image::IImage* page, int direction)
{
    // A fresh parameter object is made on each call, so its creation is part of the timed run.
    const auto params = Bench::Create<Image::IMirrorParams>(L"Image.MirrorParams");
    params->SetDirection(direction);
    return Bench::RunByName(L"Image.MirrorTransformer", page, params.Ptr());
}

// OpenCV's flip code of a direction: 1 around the vertical axis, 0 around the horizontal one.
int FlipCode(int direction) { return direction == 0 ? 1 : 0; }

// Takes the pointer by value so that a call's result can be destroyed directly; pixDestroy itself
// needs the address of a variable.
void Drop(PIX* pix) { pixDestroy(&pix); }

// Frees the image after taking its bytes, so it may be given only images the caller owns, not the
// shared pages.
CBytes LeptonicaBytes(PIX* pix)
{
    const CBytes bytes = Bench::Bytes(pix);
    Drop(pix);
    return bytes;
}

// Gray pages of OpenCV hold brightness, ours ink; RGB bytes are the same.
Bench::CComparison Transposition(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(), bool gray)
{
    // The lambdas hold copies of the function pointers and call them at run time, so the pages are
    // not needed while the case is being registered.
    return Bench::CComparison(operation)
        .Requires(L"Image.TranspositionImageTransformer")
        .Ours([page] { Bench::ReadEveryRow(Transposed(page()).Ptr()); })
        .Theirs("opencv", [mat] { cv::Mat out; cv::transpose(mat(), out); })
        .Check([page, mat, gray] {
            cv::Mat out;
            cv::transpose(mat(), out);
            const CBytes theirs = Bench::Bytes(out);
            // Inversion changes values and not positions, so it can follow the transposition.
            return Bench::Differences(Bench::Bytes(Transposed(page()).Ptr()), gray ? Bench::Inverted(theirs) : theirs);
        });
}

// Works like Transposition with a direction added. Both sides get the same direction value,
// translated for OpenCV by FlipCode: direction 0 becomes code 1, which reverses the columns.
Bench::CComparison Mirror(const char* operation, const Image::IImage* (*page)(), const cv::Mat& (*mat)(), bool gray,
    int direction)
{
    return Bench::CComparison(operation)
        .Requires(L"Image.MirrorTransformer")
        .Ours([page, direction] { Bench::ReadEveryRow(Mirrored(page(), direction).Ptr()); })
        .Theirs("opencv", [mat, direction] { cv::Mat out; cv::flip(mat(), out, FlipCode(direction)); })
        .Check([page, mat, gray, direction] {
            cv::Mat out;
            cv::flip(mat(), out, FlipCode(direction));
            const CBytes theirs = Bench::Bytes(out);
            return Bench::Differences(Bench::Bytes(Mirrored(page(), direction).Ptr()), gray ? Bench::Inverted(theirs) : theirs);
        });
}

Bench::CComparison BitonalMirror(const char* operation, int direction)
{
    // With a null destination Leptonica allocates a new image on each call, so whoever calls flip
    // must free it: the timed run through Drop, the check through LeptonicaBytes. Otherwise each
    // run would leak a page.
    auto flip = [direction] { return direction == 0 ? pixFlipLR(nullptr, Bench::BWPix()) : pixFlipTB(nullptr, Bench::BWPix()); };
    return Bench::CComparison(operation)
        .Requires(L"Image.MirrorTransformer")
        .Ours([direction] { Bench::ReadEveryRow(Mirrored(Bench::BWPage(), direction).Ptr()); })
        .Theirs("leptonica", [flip] { Drop(flip()); })
        .Check([direction, flip] {
            // Bitonal bytes are compared without inversion, unlike gray ones.
            return Bench::Differences(Bench::Bytes(Mirrored(Bench::BWPage(), direction).Ptr()), LeptonicaBytes(flip()));
        });
}

// The array exists for its initialisers: evaluating them registers the cases, in the order listed.
// A new case needs an entry here to run.
const bool registered[] = {
    Bench::Add(Transposition("gray_transpose", Bench::GrayPage, Bench::GrayMat, true)),
    Bench::Add(Transposition("rgb_transpose", Bench::RGBPage, Bench::RGBMat, false)),
    Bench::Add(Mirror("gray_mirror_horizontal", Bench::GrayPage, Bench::GrayMat, true, 0)),
    Bench::Add(Mirror("gray_mirror_vertical", Bench::GrayPage, Bench::GrayMat, true, 1)),
    Bench::Add(Mirror("rgb_mirror_horizontal", Bench::RGBPage, Bench::RGBMat, false, 0)),
    Bench::Add(Mirror("rgb_mirror_vertical", Bench::RGBPage, Bench::RGBMat, false, 1)),
    Bench::Add(BitonalMirror("bitonal_mirror_horizontal", 0)),
    Bench::Add(BitonalMirror("bitonal_mirror_vertical", 1)),
};

} // namespace
