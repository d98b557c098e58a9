// The additive noise's parameters through the loader: registered with the I in their name, their
// defaults, and their archive of two raw doubles.
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include "iadditivegaussnoiseparams.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

TEST(AdditiveNoiseParams, DefaultsAndArchive)
{
    LoadTessel();
    const auto params = Create<Image::IAdditiveGaussNoiseParams>(L"Image.IAdditiveGaussNoiseParams");
    EXPECT_EQ(params->GetSigma(), 0.0);
    EXPECT_EQ(params->GetMean(), 0.0);
    const double values[2] = { 6.5, std::numeric_limits<double>::quiet_NaN() };
    params->SetSigma(values[0]);
    params->SetMean(values[1]);
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    ASSERT_EQ(bytes.size(), 17u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 1, values, 16), 0);
    const auto loaded = Create<Image::IAdditiveGaussNoiseParams>(L"Image.IAdditiveGaussNoiseParams");
    DeserializeBytes(loaded.Ptr(), bytes);
    const double back[2] = { loaded->GetSigma(), loaded->GetMean() };
    EXPECT_EQ(std::memcmp(back, values, 16), 0);
}

} // namespace
