// INI files: sections, keys, comments, trimming, case and the first occurrence.
#include <unistd.h>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>

namespace {

// Puts the given text into a new temporary file that lives as long as the object. Keep the fixture
// alive while the reader needs the file, since the destructor deletes it.
class CIniFixture {
public:
    explicit CIniFixture(const std::string& text)
    {
        char name[] = "/tmp/loamobj-ini-XXXXXX";
        const int fd = mkstemp(name);
        // mkstemp has created the file and filled in its name; the descriptor is not needed, as
        // the text is written through a stream.
        close(fd);
        path = name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a reader opens it.
        std::ofstream(path, std::ios::binary) << text;
    }
    ~CIniFixture() { unlink(path.c_str()); }
    LObj::CUnicodeString Path() const { return LObj::CUnicodeString::FromUtf8(path); }

private:
    std::string path;
};

TEST(IniFileTest, SectionsAndKeys)
{
    // The text mixes both line endings, starts with a byte-order mark and ends without a newline,
    // so the final Size line also tests the end of the file.
    const CIniFixture fixture("\xEF\xBB\xBF; leading comment\r\n"
                              "orphan=before any section\n"
                              "[FeaturesCalculator]\r\n"
                              "  Size = 32  \r\n"
                              "\tName\t=\t\"quoted value\"\n"
                              "# hash comment=1\n"
                              "size=64\n"
                              "Empty=\n"
                              "Equation=a=b\n"
                              "no equals sign\n"
                              "[ Other ]\n"
                              "Key=\xC3\xA9t\xC3\xA9\n"
                              "[featurescalculator]\n"
                              "Late=yes\n"
                              "Size=128");
    LObj::CIniFile ini(fixture.Path());
    EXPECT_TRUE(ini.HasSection(L"FeaturesCalculator"));
    EXPECT_TRUE(ini.HasSection(L"FEATURESCALCULATOR"));
    // The header is written "[ Other ]", so this needs the blanks inside the brackets trimmed as
    // well as case ignored.
    EXPECT_TRUE(ini.HasSection(L"other"));
    EXPECT_FALSE(ini.HasSection(L"Missing"));
    // The orphan key before the first header must not create a section with an empty name.
    EXPECT_FALSE(ini.HasSection(L""));
    const struct {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {L"FeaturesCalculator", L"Size", L"32"}, {L"featurescalculator", L"SIZE", L"32"},
        {L"FeaturesCalculator", L"Name", L"\"quoted value\""}, {L"FeaturesCalculator", L"Empty", L""},
        {L"FeaturesCalculator", L"Equation", L"a=b"}, {L"FeaturesCalculator", L"Late", L"yes"},
        {L"FeaturesCalculator", L"# hash comment", L"default"}, {L"FeaturesCalculator", L"orphan", L"default"},
        {L"Other", L"Key", L"\u00e9t\u00e9"}, {L"Other", L"Size", L"default"}, {L"Missing", L"Size", L"default"},
    };
    // Size stays 32 despite size=64 and the Size=128 in the repeated section, since the first
    // occurrence wins, while Late is found in that repeated section. A line splits at its first
    // equals sign, so Equation gives a=b. Empty exists and gives an empty string, not the default.
    // Quotes are kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.GetString(c.section, c.key, L"default"), c.value);
    }
}

TEST(IniFileTest, AnUnreadableFileHasNoSections)
{
    LObj::CIniFile ini(L"/nonexistent/loamobj.ini");
    EXPECT_FALSE(ini.HasSection(L"FeaturesCalculator"));
    EXPECT_EQ(ini.GetString(L"FeaturesCalculator", L"Size", L"7"), L"7");
    // A folder exists but has no text to read, so it behaves like a missing file.
    LObj::CIniFile folder(L"/tmp");
    EXPECT_FALSE(folder.HasSection(L"x"));
}

} // namespace
