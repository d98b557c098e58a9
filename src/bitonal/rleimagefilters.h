// The stroke fetchers on bitonal runs, one line at a time in strips: the black filter drops runs of at most N
// pixels, the white filter fills gaps of at most N between runs, expansion and contraction grow or shrink every
// run by N on both sides (or keep strokes apart and alive, by the topology-keeping line operations).
#pragma once
#include "toolset/objectmodel.h"

namespace Image {

class CRleFiltersBase {
public:
    explicit CRleFiltersBase(const IImage* image);
    const IImageInfo* GetResultImageInfo() const { return resultInfo.Ptr(); }

protected:
    // Every row of the strip holding y (outside the image: the internal error at rowLine); rule(line, out) writes
    // one line and returns the position behind its terminator.
    template <class TRule> void FetchStrip(int y, IRLEImageWriter* writer, int rowLine, TRule rule) const;

    LObj::CPtr<const IImage> sourceImage;
    int width = 0;
    int height = 0;
    int rowsPerStrip = 1;
    LObj::CPtr<IImageInfo> resultInfo;
};

// Line rules, each writing a whole line with its terminator; N is at most the width.
int16_t* RLELineDropShortRuns(const int16_t* line, int16_t* out, int n);
int16_t* RLELineFillShortGaps(const int16_t* line, int16_t* out, int n);
int16_t* RLELineExpandRuns(const int16_t* line, int16_t* out, int width, int n);
int16_t* RLELineContractRuns(const int16_t* line, int16_t* out, int n);

class CRleBlackFilter : public IRLEImageFetcher, public CRleFiltersBase {
public:
    CRleBlackFilter(const IImage* image, int maxLength);
    void Fetch(int y, IRLEImageWriter* writer) override;

private:
    int maxLength;
};

class CRleWhiteFilter : public IRLEImageFetcher, public CRleFiltersBase {
public:
    CRleWhiteFilter(const IImage* image, int maxLength);
    void Fetch(int y, IRLEImageWriter* writer) override;

private:
    int maxLength;
};

class CRleExpandStrokes : public IRLEImageFetcher, public CRleFiltersBase {
public:
    CRleExpandStrokes(const IImage* image, int distance, bool keepTopology);
    void Fetch(int y, IRLEImageWriter* writer) override;

private:
    int distance;
    bool keepTopology;
};

class CRleContractStrokes : public IRLEImageFetcher, public CRleFiltersBase {
public:
    CRleContractStrokes(const IImage* image, int distance, bool keepTopology);
    void Fetch(int y, IRLEImageWriter* writer) override;

private:
    int distance;
    bool keepTopology;
};

} // namespace Image
