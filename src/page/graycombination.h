// The pixel combinations of page analysis: a writable copy of one gray image whose rows a kernel rewrites from the
// same rows of other gray images of its size.
#pragma once
#include <array>
#include <cstdint>
#include "toolset/objectmodel.h"

namespace Image {

// kernel(row, inputRows, width) rewrites row, which holds base's pixels. An input of another size than base is an
// internal error at (file, line).
template <size_t N, class TKernel>
LObj::CPtr<IImage> CombineGrayImages(const IImage* base, const std::array<const IImage*, N>& inputs, const char* file,
    int line, const TKernel& kernel)
{
    const LObj::CPtr<IImageInfo> info = base->GetImageInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    std::array<LObj::CPtr<IGrayImageReader>, N> readers;
    for (size_t i = 0; i < N; ++i) {
        const LObj::CPtr<IImageInfo> other = inputs[i]->GetImageInfo();
        if (other->GetWidth() != width || other->GetHeight() != height) {
            LObj::GenerateInternalError(file, line);
            return nullptr;
        }
        readers[i] = GetGrayReader(inputs[i]);
    }
    LObj::CPtr<IImage> result = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableCopy(base, 4);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(result.Ptr());
    std::array<const uint8_t*, N> rows;
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < N; ++i) {
            rows[i] = reinterpret_cast<const uint8_t*>(readers[i]->GetLine(y));
        }
        kernel(reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)), rows, width);
        for (size_t i = 0; i < N; ++i) {
            readers[i]->ReleaseLine(y);
        }
        writer->ReleaseLine(y);
    }
    return result;
}

} // namespace Image
