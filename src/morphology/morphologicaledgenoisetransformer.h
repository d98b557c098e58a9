// The morphological edge noise, registered as "Image.MorphologicalEdgeNoiseClass": the ends of black runs moved in or
// out at random along rows, columns and both diagonals; gray and RGB come back as they are. The settings of the call
// in progress are fields, so one object serves one call at a time.
#pragma once
#include <cstdint>
#include "common/keepgeometry.h"
#include "imorphologicaledgenoiseparams.h"
#include "rle/rleimage.h"

namespace Image {

// Compared with draws in 0 ... 32767: keep below t0, shrink the start below t1, the end below t2, grow the start
// below t3, grow the end from t3 up.
struct CEdgeNoiseThresholds {
    int t0;
    int t1;
    int t2;
    int t3;
};

class CMorphologicalEdgeNoiseTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;

    // Thresholds of a pass of weight w with the current scales.
    CEdgeNoiseThresholds ComputeNoiseThresholds(double weight) const;
    // One draw per black run; a run that meets the run written before it joins it, so lines stay sorted and apart.
    void AddRowNoise(CRLEImage& target, const CRLEImage& source, const CEdgeNoiseThresholds& t) const;
    // Through a gray image turned by the angle in degrees and back to bitonal at the threshold.
    void RotateBitonalData(CRLEImage& target, CRLEImage& source, int angle) const;
    // The centred w x h cut of a turned-back block; lines or columns it lacks come out white.
    static void CutCentre(CRLEImage& target, const CRLEImage& source, int width, int height);

    void SetStep(int k) { step = static_cast<int16_t>(k); }
    void SetScales(double shrink, double grow)
    {
        shrinkScale = shrink * 32767;
        growScale = grow * 32767;
    }

private:
    void LoadNoiseSettings(const IMorphologicalEdgeNoiseParams* params);
    void AddEdgeNoise(LObj::CPtr<IImage>& result, const IImage* image);

    double rowWeight = 0;
    double columnWeight = 0;
    double plusDiagonalWeight = 0;
    double minusDiagonalWeight = 0;
    double shrinkScale = 0;
    double growScale = 0;
    uint8_t threshold = 127;
    int16_t step = 0;
};

} // namespace Image
