// The double-page split's parameters and result through the loader: defaults, archives and their strict flags, the
// page and rectangle lists.
#include <cstring>
#include <gtest/gtest.h>
#include "idoublepagesplitparams.h"
#include "support/testarchives.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// The tests create their objects by name through the loader, so the library has to be loaded
// before a test body runs.
class DoublePageSplitObjects : public ::testing::Test {
protected:
    void SetUp() override { LoadTessel(); }
};

// Four different corners for a given base: 9 gives (9, 9), (10, 8.5), (11, 8) and (12, 7.5). A
// changed corner order or a lost fraction shows, and the halves and quarters used are exact in
// binary, so the values can be compared with plain equality.
Trellis::Geometry::CFQuadrangle Quadrangle(double base)
{
    Trellis::Geometry::CFQuadrangle q;
    for (int i = 0; i < 4; ++i) {
        q[i] = CFPoint(base + i, base - 0.5 * i);
    }
    return q;
}

} // namespace

TEST_F(DoublePageSplitObjects, ParametersDefaultsArchiveAndFlags)
{
    const auto params = Create<Image::IDoublePageSplitParams>(L"Image.DoublePageSplitParamsClass");
    EXPECT_EQ(params->GetScoreThreshold(), 127);
    EXPECT_TRUE(params->GetDetectOrientation());
    EXPECT_EQ(params->GetEnhancementSigma(), 41);
    EXPECT_EQ(params->GetEnhancementAmount(), 300);
    EXPECT_EQ(params->GetEnhancementOffset(), 10);
    EXPECT_TRUE(params->GetUseSecondPass());
    EXPECT_EQ(params->GetOrientation(), 0);
    // Every value differs from its default, so a field missing from the archive would come back as
    // the default and be noticed. The negative ones also show that the setters do not clamp.
    params->SetScoreThreshold(-5);
    params->SetDetectOrientation(false);
    params->SetEnhancementSigma(7);
    params->SetEnhancementAmount(150);
    params->SetEnhancementOffset(-3);
    params->SetUseSecondPass(false);
    params->SetOrientation(9); // unchecked
    const auto loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetScoreThreshold(), -5);
    EXPECT_FALSE(loaded->GetDetectOrientation());
    EXPECT_EQ(loaded->GetEnhancementSigma(), 7);
    EXPECT_EQ(loaded->GetEnhancementAmount(), 150);
    EXPECT_EQ(loaded->GetEnhancementOffset(), -3);
    EXPECT_FALSE(loaded->GetUseSecondPass());
    EXPECT_EQ(loaded->GetOrientation(), 9);
    // Version byte, then the threshold, the DetectOrientation flag at offset 4 behind the version, ..., UseSecondPass
    // at 17, the orientation.
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    // The 20 bytes are the version, 4 for the threshold, 1 for a flag, 12 for the three
    // enhancement values, 1 for the second flag and 1 for the orientation.
    ASSERT_EQ(bytes.size(), 20u);
    // Both flags were saved as false. Finding 0 at these places confirms the offsets before the
    // loop patches them.
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[18], 0);
    for (size_t flag : { 5u, 18u }) {
        for (uint8_t value : { uint8_t(1), uint8_t(2), uint8_t(255) }) {
            // A fresh copy for each value, so that just one flag is altered at a time. Only 1
            // loads; 2 and 255 are refused, although as plain truth values they would pass for
            // true.
            std::vector<uint8_t> patched = bytes;
            patched[flag] = value;
            const auto target = Create<LObj::IObject>(L"Image.DoublePageSplitParamsClass");
            if (value == 1) {
                EXPECT_NO_REPORT(DeserializeBytes(target.Ptr(), patched));
            } else {
                EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), patched), L"ERR_BAD_ARCHIVE", L"memory");
            }
        }
    }
}

TEST_F(DoublePageSplitObjects, ResultListsAndArchive)
{
    const auto result = Create<Image::IDoublePageSplitResult>(L"Image.DoublePageSplitResult");
    LObj::CArray<Trellis::Geometry::CFQuadrangle> pages;
    pages.Add(Quadrangle(9));
    pages.Add(Quadrangle(9));
    pages.Add(Quadrangle(9));
    result->GetPages(pages); // three become the two of a new result: every corner (0, 0)
    ASSERT_EQ(pages.Size(), 2);
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(pages[p].Size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pages[p][i], CFPoint(0, 0));
        }
    }
    LObj::CArray<LObj::CRect> rects;
    result->GetPageRects(rects);
    ASSERT_EQ(rects.Size(), 2);
    EXPECT_EQ(rects[1].right, 0);

    // SetPages takes exactly two pages. None is refused here, and below three are: the two read
    // back above and one more.
    EXPECT_INTERNAL_ERROR(result->SetPages(LObj::CArray<Trellis::Geometry::CFQuadrangle>()), "doublepagesplitresult", 20);
    pages.Add(Quadrangle(1));
    EXPECT_INTERNAL_ERROR(result->SetPages(pages), "doublepagesplitresult", 20);
    LObj::CArray<LObj::CRect> one;
    one.Add(LObj::CRect(1, 2, 3, 4));
    EXPECT_INTERNAL_ERROR(result->SetPageRects(one), "doublepagesplitresult", 38);

    LObj::CArray<Trellis::Geometry::CFQuadrangle> two;
    two.Add(Quadrangle(3));
    two.Add(Quadrangle(-7.25));
    result->SetPages(two);
    // This is the array refused above for holding a single rectangle; the second one makes it
    // valid.
    one.Add(LObj::CRect(5, 6, 7, 8));
    result->SetPageRects(one);
    result->SetAngle(-1.5);
    result->SetLeftPageWidth(960);
    result->SetSplitTopX(950);
    result->SetSplitBottomX(970);
    result->SetScore(201);
    result->SetOrientation(2);
    const std::vector<uint8_t> bytes = SerializeBytes(result.Ptr());
    // The 184 bytes add up as 8 for the angle, 16 for four integers, 128 for eight corners of two
    // doubles and 32 for two rectangles.
    EXPECT_EQ(bytes.size(), 1u + 184 + 1); // version, the fixed fields, the orientation as a small value
    const auto loaded = RoundTrip(result.Ptr());
    EXPECT_EQ(loaded->GetAngle(), -1.5);
    EXPECT_EQ(loaded->GetLeftPageWidth(), 960);
    EXPECT_EQ(loaded->GetSplitTopX(), 950);
    EXPECT_EQ(loaded->GetSplitBottomX(), 970);
    EXPECT_EQ(loaded->GetScore(), 201);
    EXPECT_EQ(loaded->GetOrientation(), 2);
    // The array still holds the three pages of the refused call, so its size of two afterwards
    // shows that the getter replaces the contents and does not append.
    loaded->GetPages(pages);
    ASSERT_EQ(pages.Size(), 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pages[0][i], Quadrangle(3)[i]);
        EXPECT_EQ(pages[1][i], Quadrangle(-7.25)[i]);
    }
    loaded->GetPageRects(rects);
    // The first field of the first rectangle and the last field of the second are enough to show
    // that neither the rectangles nor their sides changed places at the ends.
    EXPECT_EQ(rects[0].left, 1);
    EXPECT_EQ(rects[1].bottom, 8);
}
