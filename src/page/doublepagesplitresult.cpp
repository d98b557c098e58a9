// The result of the double-page split, registered as "Image.DoublePageSplitResult".
#include "doublepagesplitresult.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// Keeps two pages and two rectangles in fixed pairs, copied in and out through growable arrays.
// The getters empty the caller's array first, and the setters check the whole input before they
// store any of it, so a rejected call leaves the old values in place.
void CDoublePageSplitResult::GetPages(LObj::CArray<Trellis::Geometry::CFQuadrangle>& out) const
{
    out.DeleteAll();
    out.Add(pages[0]);
    out.Add(pages[1]);
}

void CDoublePageSplitResult::SetPages(const LObj::CArray<Trellis::Geometry::CFQuadrangle>& in)
{
    // The count is tested first, so in[0] and in[1] are read only when both exist. Four corners
    // are required because Serialize refuses a page of any other size.
    if (in.Size() != 2 || in[0].Size() != 4 || in[1].Size() != 4) {
        LObj::GenerateInternalError("doublepagesplitresult", 20);
        return;
    }
    pages[0] = in[0];
    pages[1] = in[1];
}

void CDoublePageSplitResult::GetPageRects(LObj::CArray<LObj::CRect>& out) const
{
    out.DeleteAll();
    out.Add(rects[0]);
    out.Add(rects[1]);
}

void CDoublePageSplitResult::SetPageRects(const LObj::CArray<LObj::CRect>& in)
{
    if (in.Size() != 2) {
        LObj::GenerateInternalError("doublepagesplitresult", 38);
        return;
    }
    rects[0] = in[0];
    rects[1] = in[1];
}

void CDoublePageSplitResult::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, angle);
    SerializeRaw(archive, leftPageWidth);
    // The size is checked on loading too, since the corners are read into the existing four points
    // of each page.
    for (Trellis::Geometry::CFQuadrangle& page : pages) {
        if (page.Size() != 4) {
            LObj::GenerateInternalError("doublepagesplitresult", 52);
            return;
        }
        for (int i = 0; i < 4; ++i) {
            SerializeRaw(archive, page[i].x);
            SerializeRaw(archive, page[i].y);
        }
    }
    for (LObj::CRect& rect : rects) {
        SerializeRaw(archive, rect.left);
        SerializeRaw(archive, rect.top);
        SerializeRaw(archive, rect.right);
        SerializeRaw(archive, rect.bottom);
    }
    SerializeRaw(archive, splitTopX);
    SerializeRaw(archive, splitBottomX);
    SerializeRaw(archive, score);
    // Written last in one small form, with a call of its own for each direction.
    if (archive.IsStoring()) {
        archive.WriteSmallValue(orientation);
    } else {
        orientation = archive.ReadSmallValue();
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDoublePageSplitResult)
