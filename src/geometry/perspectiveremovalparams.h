// Parameters of perspective removal, registered as "Image.PerspectiveRemovalParams".
#pragma once
#include "iperspectiveremovalparams.h"

namespace Image {

// A plain holder of values: apart from the aspect ratio, the setters accept anything, and a bad
// value shows only when IsValid or the transformer looks at it.
class CPerspectiveRemovalParams : public IPerspectiveRemovalParams {
public:
    LObj::CPoint GetTopLeftPoint() const override { return corners[0]; }
    void SetTopLeftPoint(LObj::CPoint point) override { corners[0] = point; }
    LObj::CPoint GetTopRightPoint() const override { return corners[1]; }
    void SetTopRightPoint(LObj::CPoint point) override { corners[1] = point; }
    LObj::CPoint GetBottomLeftPoint() const override { return corners[2]; }
    void SetBottomLeftPoint(LObj::CPoint point) override { corners[2] = point; }
    LObj::CPoint GetBottomRightPoint() const override { return corners[3]; }
    void SetBottomRightPoint(LObj::CPoint point) override { corners[3] = point; }
    bool GetKeepCorners() const override { return keepCorners; }
    // When false, the fixer works on corners scaled to the image's area instead of those given
    // here.
    void SetKeepCorners(bool keep) override { keepCorners = keep; }
    double GetAspectRatio() const override { return aspectRatio; }
    void SetAspectRatio(double ratio) override;
    int GetMethod() const override { return method; }
    // The transformer knows 0 and 1 and raises an internal error for other values.
    void SetMethod(int value) override { method = value; }
    CColor GetBackgroundColor() const override { return backgroundColor; }
    void SetBackgroundColor(const CColor& colour) override { backgroundColor = colour; }
    CSize GetTargetSize() const override { return targetSize; }
    void SetTargetSize(CSize size) override { targetSize = size; }
    bool IsValid() const override;
    // Stores version 4; loads versions 0 to 4.
    void Serialize(LObj::CArchive& archive) override;

private:
    // Top-left, top-right, bottom-left, bottom-right: the order that IsConvexQuadrangle expects.
    LObj::CPoint corners[4];
    bool keepCorners = false;
    // 0 means not set, and only positive values can be set.
    double aspectRatio = 0.0;
    int method = 0;
    // A packed value of 0xFFFFFFFF asks the transformer to estimate the colour, except for C_BW
    // images.
    CColor backgroundColor;
    // When both sides are 0, the fixer's size is calculated from the corners and the ratio.
    CSize targetSize;
};

} // namespace Image
