// "Image.Region": a set of pixels held as the runs of each row in the bitonal line format, in image
// coordinates, with its top row, bounding rectangle and area. A plain rectangle is held as such until an
// operation needs its rows.
#pragma once
#include <cstdint>
#include <vector>
#include <gesso/region.h>
#include "rleline.h"

namespace Gesso {

class CRegion final : public Image::IRegion {
public:
    // Coordinates of pixels lie in [lowestX, highestX); run ends up to highestX.
    static constexpr int lowestX = -32767;
    static constexpr int highestX = 32767;

    CRegion() = default;

    void SetRect(const LObj::CRect& rect) override;
    void SetRects(const LObj::CArray<LObj::CRect>& rects) override;
    void GetRects(LObj::CArray<LObj::CRect>& rects) const override;
    void SetLines(const int16_t* lines, int lineCount, const LObj::CPoint& origin) override;
    LObj::CPtr<Image::IRegion> Clone() const override;
    bool IsEmpty() const override { return bounds.IsEmpty(); }
    bool IsRectangle() const override;
    LObj::CRect GetBoundingRect() const override { return bounds; }
    const int16_t* GetLine(int y) const override;
    int32_t GetArea() const override;
    void ClipToRect(const LObj::CRect& rect) override;
    void Union(const Image::IRegion* other) override;
    void Subtract(const Image::IRegion* other) override;
    void Intersect(const Image::IRegion* other) override;
    void Inflate(int dx, int dy) override;
    void FillHoles() override;
    void Serialize(LObj::CArchive& archive) override;

    // Rows top .. top + count - 1 as lines; every change goes through SetRows.
    typedef std::vector<CLine> CRows;
    void GetRows(int& top, CRows& rows) const;
    void SetRows(int top, const CRows& rows);
    static CRegion* Own(const Image::IRegion* region); // null or another implementation: internal error

private:
    enum TOperation { O_Union, O_Subtract, O_Intersect };
    void Combine(const Image::IRegion* other, TOperation operation);
    void Clear();

    bool rectForm = false;
    LObj::CRect rect;          // rectangle form
    int16_t rectLine[4] = {0, 0, Image::RLE_END, -1};
    int top = 0;               // row form
    std::vector<int16_t> words;
    std::vector<uint32_t> offsets;
    LObj::CRect bounds;
    int64_t area = 0;
};

} // namespace Gesso
