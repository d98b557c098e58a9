// The result of the double-page split: zeros, two pages of four points (0, 0) and two empty rectangles when new.
#pragma once
#include "idoublepagesplitparams.h"

namespace Image {

class CDoublePageSplitResult : public IDoublePageSplitResult {
public:
    // Version 0: the angle, the width, both pages (x, y doubles per corner), both rectangles, the split ends and the
    // score raw, the orientation small.
    void Serialize(LObj::CArchive& archive) override;
    double GetAngle() const override { return angle; }
    void SetAngle(double value) override { angle = value; }
    int GetLeftPageWidth() const override { return leftPageWidth; }
    void SetLeftPageWidth(int value) override { leftPageWidth = value; }
    void GetPages(LObj::CArray<Trellis::Geometry::CFQuadrangle>& pages) const override;
    void SetPages(const LObj::CArray<Trellis::Geometry::CFQuadrangle>& pages) override;
    void GetPageRects(LObj::CArray<LObj::CRect>& rects) const override;
    void SetPageRects(const LObj::CArray<LObj::CRect>& rects) override;
    int GetSplitTopX() const override { return splitTopX; }
    void SetSplitTopX(int value) override { splitTopX = value; }
    int GetSplitBottomX() const override { return splitBottomX; }
    void SetSplitBottomX(int value) override { splitBottomX = value; }
    int GetScore() const override { return score; }
    void SetScore(int value) override { score = value; }
    int GetOrientation() const override { return orientation; }
    void SetOrientation(int value) override { orientation = value; }

private:
    double angle = 0.0;
    int32_t leftPageWidth = 0;
    Trellis::Geometry::CFQuadrangle pages[2];
    LObj::CRect rects[2];
    int32_t splitTopX = 0;
    int32_t splitBottomX = 0;
    int32_t score = 0;
    int32_t orientation = 0;
};

} // namespace Image
