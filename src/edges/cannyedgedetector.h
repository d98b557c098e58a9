// Canny edges of an image of any colority, converted to gray first: 3 x 3 Sobel derivatives and Canny's
// method by the primitives, the edge pixels black in a bitonal image computed at once.
#pragma once
#include <cstdint>
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

class ICannyEdgeDetectionParams;

class CCannyEdgeDetector : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;

    void DetectEdges(LObj::CPtr<IImage>& result, const IImage* grayImage, const ICannyEdgeDetectionParams* params);
    // Row y at offset y * width.
    static void CopyImageToBuffer(const IImage* grayImage, uint8_t* buffer);
    // Every run of non-zero bytes of an edge row becomes one black run.
    static void EdgesToBitonal(LObj::CPtr<IImage>& result, const uint8_t* edges, const IImageInfo* imageInfo);
};

} // namespace Image
