// The denoise filter parameters, the profile and its channels through the factory: presets, copies, archives.
#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include "idenoisefilterparams.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// The expected values of one preset, indexed by level 0..3. ExpectPresetRow compares them with the
// getters of a parameter object, and the tests below use it after creation and after the selectors
// change. The other tests edit single values, copy profiles, and alter archive bytes at known
// offsets to see which are refused.
struct CPresetRow {
    double a[4], c[4], e[4];
    int i[4];
};

// The row index is 4 for a strength above 30, plus 2 for mode 1, plus 1 for flag 1: strength 31,
// mode 1, flag 0 is row 6.
const CPresetRow presetRows[8] = {
    { { 2.7, 1.6, 1, 1 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.4, 1, 1, 1 }, { 2, 1, 0, 0 } },
    { { 4.0, 2.0, 1, 1 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.4, 1, 1, 1 }, { 2, 1, 0, 0 } },
    { { 3.9, 1.8, 1, 1 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.2, 1, 1, 1 }, { 3, 1, 0, 0 } },
    { { 5.0, 3.0, 1, 1 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.2, 1, 1, 1 }, { 3, 1, 0, 0 } },
    { { 2.7, 1.6, 1, 1 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.3, 1, 1, 1 }, { 3, 2, 1, 0 } },
    { { 2.7, 1.6, 1, 1 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.3, 1, 1, 1 }, { 4, 3, 2, 1 } },
    { { 3.9, 1.8, 1, 1 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.2, 1, 1, 1 }, { 3, 2, 1, 0 } },
    { { 5.0, 3.0, 1, 1 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.2, 1, 1, 1 }, { 4, 3, 2, 1 } },
};

// The arrays a and c are expected from the luma and the chroma getters alike, while e and i are
// checked for luma only. Exact comparison holds because both sides are the same decimal constants,
// never computed.
void ExpectPresetRow(const Image::IDenoiseFilterParams* params, int index)
{
    const CPresetRow& row = presetRows[index];
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(params->GetLumaThresholdFactor(k), row.a[k]) << "row " << index << " level " << k;
        EXPECT_EQ(params->GetChromaThresholdFactor(k), row.a[k]);
        EXPECT_EQ(params->GetLumaStructureThreshold(k), row.c[k]);
        EXPECT_EQ(params->GetChromaStructureThreshold(k), row.c[k]);
        EXPECT_EQ(params->GetLumaGradientDivisor(k), row.e[k]);
        EXPECT_EQ(params->GetLumaSmoothingPasses(k), row.i[k]);
    }
}

// A fresh parameter object for each test, so edits and rejected values don't carry over from one
// test to the next.
class DenoiseParams : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTessel();
        params = Create<Image::IDenoiseFilterParams>(L"Image.DenoiseFilterParams");
    }
    LObj::CPtr<Image::IDenoiseFilterParams> params;
};

TEST_F(DenoiseParams, NewObjectHoldsPresetRowZeroAndAnEmptyProfile)
{
    EXPECT_EQ(params->GetLevelCount(), 4);
    EXPECT_EQ(params->GetStrength(), 30);
    EXPECT_EQ(params->GetMode(), 0);
    EXPECT_EQ(params->GetPresetFlag(), 0);
    ExpectPresetRow(params.Ptr(), 0);
    EXPECT_TRUE(params->GetProfile()->IsEmpty());
}

TEST_F(DenoiseParams, SelectorsPickThePresetRows)
{
    // Strengths 30 and 31 sit on both sides of the switch to rows 4..7; -5 and 1000 show that
    // values far outside still select a row.
    const struct {
        int strength, mode, flag, row;
    } cases[] = { { 30, 0, 0, 0 }, { -5, 0, 1, 1 }, { 0, 1, 0, 2 }, { 30, 1, 1, 3 }, { 31, 0, 0, 4 },
        { 100, 0, 1, 5 }, { 31, 1, 0, 6 }, { 1000, 1, 1, 7 } };
    // One object goes through all the cases, so a row must replace everything the previous one
    // set. The check waits for all three setters, since the states between them belong to other
    // rows.
    for (const auto& c : cases) {
        params->SetStrength(c.strength);
        params->SetMode(c.mode);
        params->SetPresetFlag(c.flag);
        ExpectPresetRow(params.Ptr(), c.row);
    }
}

TEST_F(DenoiseParams, EditsLastUntilTheNextSelector)
{
    params->SetLumaThresholdFactor(0, 9.0);
    params->SetLumaSmoothingPasses(3, 7);
    EXPECT_EQ(params->GetLumaThresholdFactor(0), 9.0);
    // Mode is already 0 here: setting a selector reloads the row even when its value doesn't
    // change, which brings back 2.7 and 0.
    params->SetMode(0);
    EXPECT_EQ(params->GetLumaThresholdFactor(0), 2.7);
    EXPECT_EQ(params->GetLumaSmoothingPasses(3), 0);
}

TEST_F(DenoiseParams, BadSelectorsAndIndexesAreInternalErrors)
{
    // The place reported depends on the branch taken by strength and mode, so each bad selector is
    // followed by a valid one before the next check. The first three run with strength 30, the
    // later three with 31.
    EXPECT_INTERNAL_ERROR(params->SetMode(2), "denoiseinternaltypes", 219);
    params->SetMode(0);
    EXPECT_INTERNAL_ERROR(params->SetPresetFlag(-1), "denoiseinternaltypes", 208);
    params->SetPresetFlag(0);
    params->SetMode(1);
    EXPECT_INTERNAL_ERROR(params->SetPresetFlag(2), "denoiseinternaltypes", 216);
    params->SetPresetFlag(0);
    params->SetStrength(31);
    EXPECT_INTERNAL_ERROR(params->SetMode(-1), "denoiseinternaltypes", 240);
    params->SetMode(0);
    EXPECT_INTERNAL_ERROR(params->SetPresetFlag(5), "denoiseinternaltypes", 229);
    params->SetPresetFlag(0);
    params->SetMode(1);
    EXPECT_INTERNAL_ERROR(params->SetPresetFlag(5), "denoiseinternaltypes", 237);
    params->SetPresetFlag(0);
    EXPECT_INTERNAL_ERROR(params->SetProfile(nullptr), "denoisefilterparams", 93);
    EXPECT_INTERNAL_ERROR(params->GetLumaThresholdFactor(4), "denoisefilterparams", 60);
    EXPECT_INTERNAL_ERROR(params->SetLumaSmoothingPasses(-1, 1), "denoisefilterparams", 60);
    const LObj::CPtr<Image::IDenoiseProfile> profile = params->GetProfile();
    EXPECT_INTERNAL_ERROR(profile->GetChannel(3), "denoiseprofile", 104);
    // The pointer to const selects the const overload of GetChannel, which has its own check and
    // reports another place than the one above.
    const Image::IDenoiseProfile* readOnly = profile.Ptr();
    EXPECT_INTERNAL_ERROR(readOnly->GetChannel(-1), "denoiseprofile", 124);
    const LObj::CPtr<Image::IDenoiseProfileChannel> channel = profile->GetChannel(0);
    // A channel has 5 rows and 9 columns, so row 5 and column 9 are the first indexes past the
    // end.
    EXPECT_INTERNAL_ERROR(channel->GetValue(5, 0), "denoiseprofilechannel", 30);
    EXPECT_INTERNAL_ERROR(channel->SetValue(0, 9, 1.0), "denoiseprofilechannel", 31);
}

TEST_F(DenoiseParams, ProfilesAreCopiedAndCleared)
{
    const LObj::CPtr<Image::IDenoiseProfile> other = Create<Image::IDenoiseProfile>(L"Image.DenoiseProfile");
    ASSERT_TRUE(other->IsEmpty());
    const LObj::CPtr<Image::IDenoiseProfileChannel> channel = other->GetChannel(2);
    EXPECT_EQ(channel->GetRowCount(), 5);
    EXPECT_EQ(channel->GetColumnCount(), 9);
    // A single negative value in the last cell is enough: emptiness means that no value is above
    // or below zero, not that none is positive.
    channel->SetValue(4, 8, -0.5);
    EXPECT_FALSE(other->IsEmpty());
    channel->SetValue(4, 8, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(other->IsEmpty()); // NaN is neither above nor below 0.0
    channel->SetValue(1, 3, 2.5);
    // Taken before SetProfile to show that the values are copied into the existing profile object:
    // the pointer stays the same, and a holder of it sees the new contents.
    const LObj::CPtr<Image::IDenoiseProfile> own = params->GetProfile();
    params->SetProfile(other.Ptr());
    EXPECT_EQ(params->GetProfile().Ptr(), own.Ptr());
    EXPECT_EQ(own->GetChannel(2)->GetValue(1, 3), 2.5);
    EXPECT_EQ(own->GetChannel(2)->GetRow(1)[3], 2.5);
    // Clearing the copy must leave the source as it was, so the two share no storage.
    own->Clear();
    EXPECT_TRUE(own->IsEmpty());
    EXPECT_FALSE(other->IsEmpty());
}

TEST_F(DenoiseParams, ArchivesKeepEditedArraysAndTheProfile)
{
    // The selectors come first because each of them reloads the preset row and would wipe out the
    // edits below.
    params->SetStrength(44);
    params->SetMode(1);
    params->SetLumaGradientDivisor(2, 0.25);
    params->SetLumaSmoothingPasses(1, 9);
    params->GetProfile()->GetChannel(1)->SetValue(3, 8, 6.5);
    const LObj::CPtr<Image::IDenoiseFilterParams> loaded = RoundTrip(params.Ptr());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetStrength(), 44);
    EXPECT_EQ(loaded->GetMode(), 1);
    EXPECT_EQ(loaded->GetLumaGradientDivisor(2), 0.25);
    EXPECT_EQ(loaded->GetLumaSmoothingPasses(1), 9);
    // Strength 44 with mode 1 and flag 0 is row 6, whose first threshold factor is 3.9. The edits
    // above survive only if loading doesn't reapply the preset over the stored arrays.
    EXPECT_EQ(loaded->GetLumaThresholdFactor(0), 3.9);
    EXPECT_EQ(loaded->GetProfile()->GetChannel(1)->GetValue(3, 8), 6.5);
}

// The bytes of a parameter archive: version, three small values, six arrays of 4, the profile.
std::vector<uint8_t> ParamsBytes(Image::IDenoiseFilterParams* params)
{
    return SerializeBytes(params);
}

TEST_F(DenoiseParams, BadArchivesAreRefused)
{
    const std::vector<uint8_t> good = ParamsBytes(params.Ptr());
    // Version byte, strength 30, mode, flag: the mode is byte 2, the flag byte 3, the first count bytes 4..7.
    const LObj::CPtr<Image::IDenoiseFilterParams> target = Create<Image::IDenoiseFilterParams>(L"Image.DenoiseFilterParams");
    for (int at : { 2, 3 }) {
        std::vector<uint8_t> bad = good;
        // The valid modes and flags are 0 and 1, so 2 is the smallest value above the range.
        bad[at] = 2;
        EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), bad, L"params"), L"ERR_BAD_ARCHIVE", L"params");
    }
    // Only a count of 4 is accepted. The values 3 and 5 miss it by one, -1 is negative, and 1 <<
    // 30 would ask for 8 GiB of doubles if it were believed.
    for (int32_t count : { -1, 3, 5, 1 << 30 }) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + 4, &count, 4);
        EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), bad, L"params"), L"ERR_BAD_ARCHIVE", L"params");
    }
    // Dropping 3 bytes ends the archive inside its last value, so the reader runs out of data in
    // the middle of a number.
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), cut, L"params"), L"ERR_BAD_ARCHIVE", L"params");
    // The same target has been through all the refused loads and must still accept a good archive.
    EXPECT_NO_REPORT(DeserializeBytes(target.Ptr(), good, L"params"));
}

TEST_F(DenoiseParams, ChannelRowsLoadTheirStoredCount)
{
    const LObj::CPtr<Image::IDenoiseProfileChannel> channel = Create<Image::IDenoiseProfileChannel>(L"Image.DenoiseProfileChannel");
    // Row 0 starts as 10..18, so that cells a short archive doesn't reach can be told from loaded
    // ones.
    for (int c = 0; c < 9; ++c) {
        channel->SetValue(0, c, 10.0 + c);
    }
    // Version 0, then row 0 with 3 values and rows 1..4 with 9 zeros; then row 0 with 12 values.
    auto rowBytes = [](int count, double base) {
        // A row is a 4-byte count followed by 8 bytes for each value: 28 bytes for 3 values, 76
        // for 9.
        std::vector<uint8_t> bytes(4 + 8 * count);
        std::memcpy(bytes.data(), &count, 4);
        for (int i = 0; i < count; ++i) {
            const double v = base + i;
            std::memcpy(bytes.data() + 4 + 8 * i, &v, 8);
        }
        return bytes;
    };
    auto archive = [&](int count0, double base) {
        std::vector<uint8_t> bytes = { 0 };
        for (int row = 0; row < 5; ++row) {
            const std::vector<uint8_t> r = row == 0 ? rowBytes(count0, base) : rowBytes(9, 0.0);
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
        return bytes;
    };
    // The three stored values 1, 2, 3 go to columns 0..2, while column 3 keeps its earlier 10 + 3
    // = 13.
    DeserializeBytes(channel.Ptr(), archive(3, 1.0));
    EXPECT_EQ(channel->GetValue(0, 2), 3.0);
    EXPECT_EQ(channel->GetValue(0, 3), 13.0);
    EXPECT_EQ(SerializeBytes(channel.Ptr()), archive(3, 1.0)); // the next store writes 3 values
    DeserializeBytes(channel.Ptr(), archive(12, 1.0));
    // The row has grown past its usual 9 columns, and column 11 holds 1 + 11 = 12.
    EXPECT_EQ(channel->GetValue(0, 11), 12.0);
    std::vector<uint8_t> huge = archive(3, 1.0);
    const int32_t count = 1 << 28;
    // The count of row 0 follows the version byte, at bytes 1..4. A count of 1 << 28 means 2 GiB
    // of values, far more than the archive holds.
    std::memcpy(huge.data() + 1, &count, 4);
    EXPECT_CHECK_ERROR(DeserializeBytes(channel.Ptr(), huge, L"channel"), L"ERR_BAD_ARCHIVE", L"channel");
    // Four bytes of all ones read as the count -1.
    std::memcpy(huge.data() + 1, "\xff\xff\xff\xff", 4);
    EXPECT_CHECK_ERROR(DeserializeBytes(channel.Ptr(), huge, L"channel"), L"ERR_BAD_ARCHIVE", L"channel");
}

} // namespace
