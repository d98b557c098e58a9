// Zero crossings of a gray image read as signed around 128, kept where the contrast across them exceeds
// a threshold; a bitonal edge image or a gray image of the contrasts, computed at once.
#pragma once
#include <cstdint>
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

// One object serves one call at a time: the settings of the call in progress are its fields.
class CZeroCrossEdgeDetector : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;

    // The rows about row y: window[k] is row y - n + k, null outside the image.
    struct CWindow {
        const uint8_t* const* Rows;
        int Distance;
        const uint8_t* Row(int offset) const { return Rows[Distance + offset]; }
    };
    // The rule list at column x; strength is that of the test that held.
    static bool IsZeroCrossingEdge(const CWindow& window, int x, int width, uint8_t threshold, uint8_t& strength);
    // Row y's strengths (0 at pixels that are no edge), sixteen pixels a step where the row allows.
    static void DetectRow(const CWindow& window, int width, uint8_t threshold, uint8_t* out);
    // The same, pixel by pixel through the rule list: the reference of the vector road.
    static void DetectRowScalar(const CWindow& window, int width, uint8_t threshold, uint8_t* out);

private:
    void DetectEdges(LObj::CPtr<IImage>& result, const IImage* image);

    uint8_t contrastThreshold = 0;
    int32_t distance = 1;
    int32_t outputMode = 0;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace Image
