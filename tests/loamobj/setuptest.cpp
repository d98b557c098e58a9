// Boolean settings over the process-wide store.
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include <loamobj/test_hooks.h>

namespace {

// Clearing on both sides lets a test start from an empty store whatever ran before it, and leaves
// nothing to the tests after it.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override { LObj::Test::ClearAllSettings(); }
    void TearDown() override { LObj::Test::ClearAllSettings(); }
};

TEST_F(SetupTest, ABoolSettingParsesItsTextOrFallsBackToItsDefault)
{
    LObj::CSetup<bool> setting(L"Image", L"UseLocalContrastPreprocessingOnPhotoImages", 1, 0, true);
    EXPECT_EQ(setting.DefaultAsText(), L"true");
    EXPECT_TRUE(setting.Get());
    // The default is true, so text that does not parse reads as true: "off", the empty text and "
    // false" with its leading space all fall back. Only parsed text can give false.
    const struct {
        const wchar_t* text;
        bool value;
    } cases[] = {{L"false", false}, {L"0", false}, {L"FALSE", false}, {L"1", true}, {L"", true}, {L"off", true},
        {L" false", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LObj::Test::SetSettingText(L"Image", L"UseLocalContrastPreprocessingOnPhotoImages", c.text);
        // The same object sees each new text, so Get() reads the store at each call.
        EXPECT_EQ(setting.Get(), c.value);
    }
    LObj::CSetup<bool> offByDefault(L"Image", L"Other", 1, 0, false);
    EXPECT_EQ(offByDefault.DefaultAsText(), L"false");
    EXPECT_FALSE(offByDefault.Get());
    // With a default of false the fallback goes the other way, and only text that parses as true
    // gives true.
    EXPECT_FALSE(offByDefault.Parse(L"nonsense"));
    EXPECT_TRUE(offByDefault.Parse(L"True"));
}

TEST_F(SetupTest, SetStoresTheTextUnderSectionAndName)
{
    LObj::CSetup<bool> setting(L"Image", L"Key", 1, 0, true);
    setting.Set(false);
    bool found = false;
    EXPECT_EQ(LObj::Test::GetSettingText(L"Image", L"Key", found), L"false");
    EXPECT_TRUE(found);
    EXPECT_FALSE(setting.Get());
    // Another object of the same setting sees the store; keys are case-sensitive.
    EXPECT_FALSE(LObj::CSetup<bool>(L"Image", L"Key", 1, 0, true).Get());
    // This key differs only in case and has nothing stored, so the default comes back and not the
    // stored false.
    EXPECT_TRUE(LObj::CSetup<bool>(L"Image", L"key", 1, 0, true).Get());
    EXPECT_TRUE(LObj::CSetup<bool>(L"image", L"Key", 1, 0, true).Get());
    LObj::CSetupBase raw(L"Image", L"Key", 0, 0);
    EXPECT_EQ(raw.GetString(), L"false");
    LObj::Test::ClearSetting(L"Image", L"Key");
    // Through GetString() a missing setting looks like an empty text; the found flag below tells
    // them apart.
    EXPECT_EQ(raw.GetString(), L"");
    LObj::Test::GetSettingText(L"Image", L"Key", found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(setting.Get());
}

} // namespace
