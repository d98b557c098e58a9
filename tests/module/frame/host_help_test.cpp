// The host's help in the process: every registered name has its facts, every field its syntax and default, and
// the accepted ranges the help gives are where the setters really refuse.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include "fieldtable.h"
#include "frame_support.h"
#include "help.h"
#include "names.h"
#include "registryrows.h"
#include "support/testsupport.h"

using namespace FrameTest;
using namespace TestSupport;

namespace {

// The load comes before each test body, since the tests create objects by name and read the
// registered names.
class HostHelp : public ::testing::Test {
protected:
    void SetUp() override { LoadTessel(); }
};

// The line ends are dropped, and one at the very end adds no empty line: "a\nb\n" gives two lines.
// Empty text gives none, which the test of the registered names checks before it reads the first
// line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Each attempt gets a fresh object, so a value set before cannot influence whether the next is
// taken. A refusal may come as another result or as an exception; both count as false.
bool Takes(const Host::CParamsClass& paramsClass, const Host::CField& field, const std::string& text)
{
    const LObj::CPtr<LObj::IObject> params = LObj::DoCreateObject(paramsClass.Name);
    try {
        return field.Set(params.Ptr(), text) == Host::SR_Done;
    } catch (const std::exception&) {
        return false;
    }
}

// The value stays 64 bits wide until it is text, so the neighbour of 2147483647 is sent as
// 2147483648 and does not wrap to a negative number.
bool Takes(const Host::CParamsClass& paramsClass, const Host::CField& field, int64_t value)
{
    return Takes(paramsClass, field, std::to_string(value));
}

// Has its own name because a double overload of Takes would make calls with a plain int, such as
// INT32_MAX, ambiguous.
bool TakesNumber(const Host::CParamsClass& paramsClass, const Host::CField& field, double value)
{
    char text[32];
    // Seventeen significant digits bring every double back exactly. std::to_string writes six
    // decimals, so the nearest neighbour of a bound would turn into the bound itself.
    std::snprintf(text, sizeof(text), "%.17g", value);
    return Takes(paramsClass, field, text);
}

// The creatable classes' fields of the syntax.
std::vector<std::pair<const Host::CParamsClass*, const Host::CField*>> FieldsOf(Host::TSyntax syntax)
{
    std::vector<std::pair<const Host::CParamsClass*, const Host::CField*>> fields;
    for (const Host::CParamsClass& paramsClass : Host::ParamsClasses()) {
        // The object is made only to learn whether the class exists in this process and is
        // released at once. Classes from outside the module pass too if they can be created.
        if (LObj::DoCreateObject(paramsClass.Name).IsNull()) {
            continue;
        }
        for (const Host::CField& field : paramsClass.Fields) {
            if (field.Syntax == syntax) {
                // Stores pointers into the host's table, not copies, so the pairs are good only as
                // long as that table stays unchanged.
                fields.emplace_back(&paramsClass, &field);
            }
        }
    }
    return fields;
}

} // namespace

TEST_F(HostHelp, EveryRegisteredNameHasItsKindAndFacts)
{
    for (const LObj::CUnicodeString& name : RegisteredRegistryNames()) {
        SCOPED_TRACE(name.ToUtf8());
        const std::string help = Host::NameHelp(name.ToUtf8());
        const std::vector<std::string> lines = Lines(help);
        // Indexed by KindOf, so the words must stay in the order of TKind: transformer 0,
        // parameters 1, parameter creator 2, object 3.
        const char* kinds[] = { "transformer", "parameters", "parameter creator", "object" };
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], name.ToUtf8() + ": " + kinds[KindOf(name.Str())]);
        if (KindOf(name.Str()) == K_Transformer) {
            const Host::CRegistryRow* row = Host::FindRegistryRow(name);
            // Must stop the test here, as the sentence is read through this row a few lines on.
            ASSERT_TRUE(row != nullptr && row->Sentence != nullptr);
            ASSERT_GE(lines.size(), 3u) << help;
            EXPECT_EQ(lines[1], std::string("  ") + row->Sentence);
            EXPECT_EQ(lines[2].compare(0, 12, "Parameters: "), 0) << lines[2];
        }
        // A parameter class is looked up under its own name, any other name through the parameters
        // that belong to it. No table means no field lines to check; that each registered
        // parameter class has one is checked by the host's field tests.
        const Host::CParamsClass* paramsClass =
            KindOf(name.Str()) == K_Params ? Host::FindParamsClass(name) : Host::FindOwnParamsClass(name);
        if (paramsClass == nullptr) {
            continue;
        }
        // One line per field of the table, in its order, with its form and a default.
        const auto header = std::find_if(
            lines.begin(), lines.end(), [](const std::string& line) { return line.compare(0, 7, "Fields ") == 0; });
        ASSERT_NE(header, lines.end()) << help;
        // Everything after the header counts as a field line, so help that adds a closing remark
        // would fail the size check.
        const std::vector<std::string> fieldLines(header + 1, lines.end());
        ASSERT_EQ(fieldLines.size(), paramsClass->Fields.size()) << help;
        for (size_t i = 0; i < fieldLines.size(); ++i) {
            const Host::CField& field = paramsClass->Fields[i];
            const std::string& line = fieldLines[i];
            // The 3 stands for two leading spaces and one after the name: Region is compared over
            // 9 characters. The space after it keeps a longer name with the same beginning from
            // passing.
            EXPECT_EQ(line.compare(0, field.Name.size() + 3, "  " + field.Name + " "), 0) << line;
            EXPECT_NE(line.find(field.Form + "; "), std::string::npos) << line;
            EXPECT_EQ(line.find("default unknown"), std::string::npos) << line;
        }
    }
}

TEST_F(HostHelp, FieldsShowTheirSyntaxDefaultAndRange)
{
    // Whole lines are compared, padding included. RepeatSizeSearch has 16 letters and two spaces
    // after it, so GarbageSize with 11 needs seven; a shift of the column changes these lines.
    const struct {
        const wchar_t* Class;
        const char* Line;
    } cases[] = {
        { L"Image.GarbageRemovalParams", "  GarbageSize       an integer; default -1; at least -1" },
        { L"Image.GarbageRemovalParams", "  Region            a rectangle l,t,r,b; default none" },
        { L"Image.GarbageRemovalParams", "  RepeatSizeSearch  true or false; default false" },
        { L"Image.LevelsAdjustmentParams", "  Channel           one of red, green, blue, all; default all" },
        { L"Image.LevelsAdjustmentParams", "  Midtone           a number; default 0.5" },
        { L"Image.CutParams", "  FillColor  a colour #RRGGBB; default #000000" },
        { L"Image.PerspectiveRemovalParams", "  AspectRatio       a number; default 0; above 0" },
        { L"Image.AveragingParams", "  WindowSize  an integer; default 3; at least 3, odd values" },
        { L"Image.FastMedianTransformerParams", "  Radius  an integer; default 0; at least 1" },
        { L"Image.CannyEdgeDetectionParams", "  LowThreshold   an integer; default 30; from 0 to 255" },
    };
    for (const auto& c : cases) {
        // A class that cannot be created yet is passed over, so its line may stand here before the
        // class exists.
        if (LObj::DoCreateObject(c.Class).IsNull()) {
            continue;
        }
        const std::vector<std::string> lines = Lines(Host::NameHelp(LObj::CUnicodeString(c.Class).ToUtf8()));
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.Line), lines.end()) << c.Line;
    }
}

TEST_F(HostHelp, IntegerRangesAreWhereTheSettersRefuse)
{
    // Every bound the help gives is taken and its neighbour outside refused; with no bound, the int32 extremes
    // are taken.
    int bounded = 0;
    for (const auto& entry : FieldsOf(Host::VS_Integer)) {
        const Host::CParamsClass& paramsClass = *entry.first;
        const Host::CField& field = *entry.second;
        SCOPED_TRACE(paramsClass.Name.ToUtf8() + " " + field.Name);
        const std::string range = Host::AcceptedRange(paramsClass, field);
        long long low = 0;
        long long high = 0;
        // Only the form that fits fills in numbers; a scan that fails at its opening words leaves
        // low and high alone. "from 0 to 255" sets both. "at least 3, odd values" sets low to 3
        // and ignores the rest, so oddness is not tested here.
        const bool from = std::sscanf(range.c_str(), "from %lld to %lld", &low, &high) == 2;
        const bool atLeast = std::sscanf(range.c_str(), "at least %lld", &low) == 1;
        const bool atMost = std::sscanf(range.c_str(), "at most %lld", &high) == 1;
        if (from || atLeast) {
            EXPECT_TRUE(Takes(paramsClass, field, low));
            // For a low of 3 this tries 2. The sum is done in long long, so a bound at an int32
            // extreme still has a neighbour outside.
            EXPECT_FALSE(Takes(paramsClass, field, low - 1));
            ++bounded;
        }
        if (from || atMost) {
            EXPECT_TRUE(Takes(paramsClass, field, high));
            EXPECT_FALSE(Takes(paramsClass, field, high + 1));
        }
        if (range.empty()) {
            EXPECT_TRUE(Takes(paramsClass, field, INT32_MIN));
            EXPECT_TRUE(Takes(paramsClass, field, INT32_MAX));
        }
    }
    // Guards against an empty run: if no range with a lower bound were found, the loop could pass
    // without having tried one.
    EXPECT_GT(bounded, 0);
}

TEST_F(HostHelp, UnknownNamesSuggestTheNearestAndPendingOnesSaySo)
{
    // Four cases: a missing letter, other capitals, a missing Image. prefix, and a name with
    // nothing near it, which gets no suggestion.
    EXPECT_EQ(Host::UnknownNameText("Image.MirorTransformer"),
        "unknown name \"Image.MirorTransformer\"; did you mean Image.MirrorTransformer?");
    EXPECT_EQ(Host::UnknownNameText("image.cutparams"), "unknown name \"image.cutparams\"; did you mean Image.CutParams?");
    EXPECT_EQ(Host::UnknownNameText("MirrorParams"), "unknown name \"MirrorParams\"; did you mean Image.MirrorParams?");
    EXPECT_EQ(Host::UnknownNameText("Image.Nothing.Like.It"), "unknown name \"Image.Nothing.Like.It\"");
    // The first row that is not built stands for all of them, hence the break. Once every row is
    // built the loop checks nothing.
    for (const Host::CRegistryRow& row : Host::RegistryRows()) {
        if (!row.Built) {
            const std::string name = LObj::CUnicodeString(row.Name).ToUtf8();
            EXPECT_EQ(Host::UnknownNameText(name), "\"" + name + "\" is in the registry, but its class is not built yet");
            EXPECT_EQ(Host::NameHelp(name), name + ": pending: its row is in the registry, but its class is not built yet\n");
            break;
        }
    }
}

TEST_F(HostHelp, TheHostsRegistryRowsAreTheModules)
{
    // Read from the table when the build is configured: the same names in the same order, built where registered.
    const std::vector<LObj::CUnicodeString> registered = RegisteredRegistryNames();
    // The loop reads both lists with one index, so different lengths have to stop the test first.
    ASSERT_EQ(Host::RegistryRows().size(), RegistryNames().size());
    for (size_t i = 0; i < RegistryNames().size(); ++i) {
        const Host::CRegistryRow& row = Host::RegistryRows()[i];
        EXPECT_EQ(std::wstring(row.Name), RegistryNames()[i]);
        // Checked both ways: a row marked built must be registered, and a registered one must be
        // marked built.
        EXPECT_EQ(row.Built, std::find(registered.begin(), registered.end(), LObj::CUnicodeString(row.Name)) != registered.end())
            << LObj::CUnicodeString(row.Name).ToUtf8();
    }
}

TEST_F(HostHelp, NumberRangesAreWhereTheSettersRefuse)
{
    // "at least x" and "at most x": x taken, the next double outside refused; "above x" and "below x": x refused,
    // the next double inside taken.
    for (const auto& entry : FieldsOf(Host::VS_Number)) {
        const Host::CParamsClass& paramsClass = *entry.first;
        const Host::CField& field = *entry.second;
        SCOPED_TRACE(paramsClass.Name.ToUtf8() + " " + field.Name);
        const std::string range = Host::AcceptedRange(paramsClass, field);
        // Splits a double range at " and ", five characters: "above 0 and at most 1" becomes
        // "above 0" and "at most 1". With a single bound the first part is the whole text and the
        // second is empty.
        for (const std::string& part : { range.substr(0, range.find(" and ")),
                 range.find(" and ") == std::string::npos ? std::string() : range.substr(range.find(" and ") + 5) }) {
            const double inf = std::numeric_limits<double>::infinity();
            double x = 0.0;
            if (std::sscanf(part.c_str(), "at least %lf", &x) == 1) {
                EXPECT_TRUE(TakesNumber(paramsClass, field, x));
                // nextafter gives the adjacent double, the closest value that must be refused. For
                // a bound of 0 that is the smallest negative number, about -4.9e-324.
                EXPECT_FALSE(TakesNumber(paramsClass, field, std::nextafter(x, -inf)));
            } else if (std::sscanf(part.c_str(), "above %lf", &x) == 1) {
                EXPECT_FALSE(TakesNumber(paramsClass, field, x));
                EXPECT_TRUE(TakesNumber(paramsClass, field, std::nextafter(x, inf)));
            } else if (std::sscanf(part.c_str(), "at most %lf", &x) == 1) {
                EXPECT_TRUE(TakesNumber(paramsClass, field, x));
                EXPECT_FALSE(TakesNumber(paramsClass, field, std::nextafter(x, inf)));
            } else if (std::sscanf(part.c_str(), "below %lf", &x) == 1) {
                EXPECT_FALSE(TakesNumber(paramsClass, field, x));
                EXPECT_TRUE(TakesNumber(paramsClass, field, std::nextafter(x, -inf)));
            } else {
                // An empty part is fine, being a missing second bound or no range at all. Any
                // wording the four forms do not know fails here and is not silently passed over.
                EXPECT_EQ(part, "") << range;
            }
        }
        if (range.empty()) {
            // Large finite values of both signs stand for having no bound; infinity itself is not
            // tried.
            EXPECT_TRUE(TakesNumber(paramsClass, field, -1e300));
            EXPECT_TRUE(TakesNumber(paramsClass, field, 1e300));
        }
    }
}
