// The perspective fixer as a host meets it: created by name as a coordinates converter, loaded from an archive,
// stored and loaded again, and carried in a converter chain.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

class PerspectiveFixer : public ::testing::Test {
protected:
    void SetUp() override { LoadTessel(); }
};

// The version 4 form: sizes, a0 … a7 and b0 … b7 as doubles, the valid flag, the corner rectangle. The
// coefficients carry (10, 20) … (90, 60) of a 100 × 80 source onto 80 × 40, an axis-aligned window.
std::vector<uint8_t> Version4Bytes(const CSize& source, bool valid = true)
{
    std::vector<uint8_t> bytes{ 4 };
    auto put = [&](const auto& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(v));
    };
    for (int32_t v : { source.Width, source.Height, 80, 40 }) {
        put(v);
    }
    for (double v : { 1.0, 0.0, 10.0, 0.0, 1.0, 20.0, 0.0, 0.0, 1.0, 0.0, -10.0, 0.0, 1.0, -20.0, 0.0, 0.0 }) {
        put(v);
    }
    bytes.push_back(valid ? 1 : 0);
    for (int32_t v : { 10, 20, 91, 61 }) {
        put(v);
    }
    return bytes;
}

TEST_F(PerspectiveFixer, CreatedByNameIsAnEmptyConverterThatCannotBeStored)
{
    const auto fixer = Create<Image::ICoordinatesConverter>(L"Image.PerspectiveFixer");
    EXPECT_EQ(CSize(0, 0), fixer->GetSourceSize());
    EXPECT_EQ(CSize(0, 0), fixer->GetResultSize());
    EXPECT_TRUE(fixer->QueryFlag());
    EXPECT_CHECK_ERROR(StoreObject(fixer.Ptr()), L"ERR_BAD_ARCHIVE_VERSION");
}

TEST_F(PerspectiveFixer, LoadedFixerConvertsAndRoundTrips)
{
    const auto fixer = Create<Image::ICoordinatesConverter>(L"Image.PerspectiveFixer");
    DeserializeBytes(fixer.Ptr(), Version4Bytes(CSize(100, 80)));
    EXPECT_EQ(CSize(80, 40), fixer->GetResultSize());
    EXPECT_EQ(SerializeBytes(fixer.Ptr()), Version4Bytes(CSize(100, 80)));
    const auto loaded = RoundTrip(fixer.Ptr());
    ASSERT_TRUE(loaded != nullptr);
    struct CCase {
        LObj::CPoint Source, Result;
    };
    for (const CCase& c : { CCase{ { 10, 20 }, { 0, 0 } }, CCase{ { 50, 45 }, { 40, 25 } }, CCase{ { 89, 59 }, { 79, 39 } } }) {
        EXPECT_EQ(c.Result, Forward(loaded.Ptr(), c.Source));
        EXPECT_EQ(c.Source, Back(loaded.Ptr(), c.Result));
    }
    LObj::CRect rect(0, 0, 100, 80);
    loaded->ConvertRect(rect, true);
    EXPECT_EQ(LObj::CRect(0, 0, 80, 40), rect); // cut to the corner rectangle first
    LObj::CPtr<Image::IRegion> region = MakeRegion({ "##..", "####" }, LObj::CPoint(30, 30));
    loaded->ConvertRegion(region, true);
    EXPECT_EQ(LObj::CRect(20, 10, 24, 12), region->GetBoundingRect());
    EXPECT_EQ(6, region->GetArea());
}

TEST_F(PerspectiveFixer, InvalidFixerIsTheIdentityInAChain)
{
    const auto fixer = Create<Image::ICoordinatesConverter>(L"Image.PerspectiveFixer");
    DeserializeBytes(fixer.Ptr(), Version4Bytes(CSize(100, 80), false));
    const auto chain = MakeChain();
    chain->Append(fixer.Ptr());
    EXPECT_EQ(CSize(100, 80), chain->GetResultSize());
    EXPECT_EQ(LObj::CPoint(7, 9), Forward(chain.Ptr(), LObj::CPoint(7, 9)));
    EXPECT_EQ(LObj::CPoint(99, 0), Forward(chain.Ptr(), LObj::CPoint(300, -4), true));
}

} // namespace
