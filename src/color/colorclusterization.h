// Colour clusterization, registered as "Image.Colorclusterizator": after the image core's texture smoother,
// pixels are put into coarse bins (30 gray bins; 54030 HSV bins), the bins clustered by a k-means over bins,
// close clusters merged, and pixels of large clusters near their centre repainted with the cluster's mean.
#pragma once
#include "common/keepgeometry.h"

namespace Image {

// A colour bin's centre: hue bin (255 without hue), saturation bin, value bin.
struct CColorCentre {
    int H = 255;
    int S = 0;
    int V = 0;
    bool IsChromatic() const { return H != 255 && S >= 2 && V >= 3; }
};

// bgr in; H, S, V out, V the mean of the three channels; pure red has hue 255.
void ConvertRGBToHSV(const uint8_t bgr[3], uint8_t hsv[3]);
// Squared distance of two centres, hue on a circle of 60 bins.
int ClusterDistance(const CColorCentre& a, const CColorCentre& b);
// The centre a colour bin stands for: achromatic bins 0..29 by their value, the others decoded.
CColorCentre BinCentre(int bin);
// The bin of an HSV triple.
int ColorBin(const uint8_t hsv[3]);

class CColorClusterizator : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;
};

} // namespace Image
