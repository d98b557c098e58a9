// What the mirror and transposition tests share: the per-pixel references, and the check that a converter
// moves every pixel index to where the transform moved the pixel.
#pragma once
#include <functional>
#include <gtest/gtest.h>
#include "support/testsupport.h"

namespace GeometryTest {

// result(x, y) = source(from(x, y)) for a result of the given size.
inline TestSupport::CPixels Remapped(const TestSupport::CPixels& source, int width, int height,
    const std::function<LObj::CPoint(int x, int y)>& from)
{
    TestSupport::CPixels result = TestSupport::MakePixels(source.Colority, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const LObj::CPoint p = from(x, y);
            for (int c = 0; c < source.Channels(); ++c) {
                result.At(x, y, c) = source.At(p.x, p.y, c);
            }
        }
    }
    return result;
}

// Every source pixel p: result(Forward(p)) = source(p), and Back(Forward(p)) = p.
inline ::testing::AssertionResult MovesPixelsAsTheImage(Image::ICoordinatesConverter* converter,
    const TestSupport::CPixels& source, const TestSupport::CPixels& result)
{
    for (int y = 0; y < source.Height; ++y) {
        for (int x = 0; x < source.Width; ++x) {
            const LObj::CPoint to = TestSupport::Forward(converter, LObj::CPoint(x, y));
            if (to.x < 0 || to.y < 0 || to.x >= result.Width || to.y >= result.Height) {
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") goes outside, to (" << to.x << ", " << to.y << ")";
            }
            for (int c = 0; c < source.Channels(); ++c) {
                if (result.At(to.x, to.y, c) != source.At(x, y, c)) {
                    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") goes to (" << to.x << ", " << to.y
                                                         << "), where another pixel is";
                }
            }
            const LObj::CPoint back = TestSupport::Back(converter, to);
            if (back.x != x || back.y != y) {
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") comes back as (" << back.x << ", " << back.y << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A writable copy of the image whose info has the two resolutions given.
inline LObj::CPtr<Image::IImage> WithResolutions(const Image::IImage* image, int horizontal, int vertical)
{
    const LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    const LObj::CPtr<Image::IImageServices> services = TestSupport::Services();
    const LObj::CPtr<Image::IImageInfo> changed =
        services->CreateImageInfo(info->GetWidth(), info->GetHeight(), horizontal, vertical, nullptr, nullptr);
    LObj::CPtr<Image::IImage> copy;
    switch (image->GetColority()) {
    case Image::C_BW:
        copy = services->CreateWritableBWImage(changed.Ptr());
        break;
    case Image::C_Gray:
        copy = services->CreateWritableGrayImage(changed.Ptr());
        break;
    default:
        copy = services->CreateWritableRGBImage(changed.Ptr());
    }
    services->CopyImageData(image, copy.Ptr());
    return copy;
}

} // namespace GeometryTest
