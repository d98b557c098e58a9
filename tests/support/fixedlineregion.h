// A region that gives the same line, written by the test, for every row: for feeding fetchers lines the
// image core's regions refuse to hold (runs out of order, runs outside the image) and for fixed bounds.
#pragma once
#include <cstdint>
#include <vector>
#include <gesso/gesso.h>

namespace TestSupport {

class CFixedLineRegion : public Image::IRegion {
public:
    CFixedLineRegion(const LObj::CRect& bounds, std::vector<int16_t> line) : bounds(bounds), line(std::move(line)) {}

    void SetRect(const LObj::CRect&) override {}
    void SetRects(const LObj::CArray<LObj::CRect>&) override {}
    void GetRects(LObj::CArray<LObj::CRect>&) const override {}
    void SetLines(const int16_t*, int, const LObj::CPoint&) override {}
    LObj::CPtr<Image::IRegion> Clone() const override { return new CFixedLineRegion(bounds, line); }
    bool IsEmpty() const override { return false; }
    bool IsRectangle() const override { return false; }
    LObj::CRect GetBoundingRect() const override { return bounds; }
    const int16_t* GetLine(int) const override { return line.data(); }
    int32_t GetArea() const override { return 0; }
    void ClipToRect(const LObj::CRect&) override {}
    void Union(const Image::IRegion*) override {}
    void Subtract(const Image::IRegion*) override {}
    void Intersect(const Image::IRegion*) override {}
    void Inflate(int, int) override {}
    void FillHoles() override {}

private:
    LObj::CRect bounds;
    std::vector<int16_t> line;
};

} // namespace TestSupport
