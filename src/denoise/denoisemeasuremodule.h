// The denoise noise measurement: flat-looking and textured 32 x 32 blocks of the luma plane found per brightness
// band, one reference block chosen per band, and the deviations of its Y, Cb and Cr blocks on four pyramid levels
// written into the profile, gaps filled by the row repair. A second pass stretches the contrast when no block served.
#pragma once
#include <cstdint>
#include <vector>
#include "algorithms/sobelgradient.h"
#include "idenoisemeasure.h"

namespace Image {

class CDenoiseMeasureModule : public IDenoiseMeasureModule {
public:
    static constexpr int BlockSide = 32;
    static constexpr int BandCount = 9;

    CDenoiseMeasureModule();
    void SetImage(const IImage* image) override;
    void SetPlaneY(const IImage* plane) override { planeY = plane; }
    void SetPlaneCb(const IImage* plane) override { planeCb = plane; }
    void SetPlaneCr(const IImage* plane) override { planeCr = plane; }
    int Measure(const IDenoiseMeasureParams* params, LObj::CPtr<IDenoiseFilterParams>& result) override;

    // Fills the gaps of one profile row (nine values) and limits it; false when nothing positive is left.
    static bool RepairProfileRow(double* v, bool chroma, double chromaFactor, double loneLimit);

private:
    struct CCandidate {
        double Estimate = -1.0;
        bool Textured = false;
        bool Edge = false;
        double SmallestEdgeDeviation = 255.0;
        int TopCount = 0;
        double TopDeviation = 0.0;
        int TexturedX = -1, TexturedY = -1;
        int EdgeX = -1, EdgeY = -1;
    };
    enum TBlockClass { BC_None, BC_Textured, BC_Edge };

    bool CheckInput();
    void PrepareMeasurement();
    void RunMeasurement();
    void CollectBlockStatistics();
    void LoadLumaStrip(int y0);
    void GetBlockStatistics(int x0, double& sigma, double& mean) const;
    TBlockClass ClassifyBlock(int x0, double sigma) const;
    bool SelectReferenceBlocks();
    bool StretchContrast();
    bool BuildProfile();
    void CopyReferenceBlock(const IImage* plane, int x0, int y0, uint8_t* block) const;

    LObj::CPtr<const IDenoiseMeasureParams> params;
    LObj::CPtr<IDenoiseFilterParams> result;
    LObj::CPtr<IDenoiseProfile> profile;
    int status = DMS_InvalidInput;
    int mode = 0;
    double texturedDominance = 0, texturedStrongShare = 0, edgeDominance = 0, edgeStrongShare = 0;
    double chromaFactor = 1.75;
    double limitA = 0, limitB = 0, limitC = 0, limitD = 0;
    LObj::CPtr<const IImage> planeY, planeCb, planeCr;
    LObj::CPtr<IGrayImageReader> readerY;
    int width = 0, height = 0, paddedWidth = 0;
    std::vector<uint8_t> stripY, stripMagnitude, stripDirection;
    std::vector<int> counts; // 255 deviations x 9 bands
    int64_t histogram[256] = {};
    uint8_t valueTable[256] = {};
    CCandidate candidates[BandCount];
    CSobelGradient gradient;
};

} // namespace Image
