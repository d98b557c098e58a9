// The sentence beside each transformer's registry row against what the transformer does: each one runs on tiny
// bitonal, gray and RGB images with a fresh object of its own parameter class (a few fields set where the
// defaults would do nothing), and what happens to each colority
// (refused, returned as it is, or an image of which colority and size) is what its sentence says.
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include "fieldtable.h"
#include "frame_support.h"
#include "registryrows.h"
#include "support/testsupport.h"

using namespace FrameTest;
using namespace TestSupport;

namespace {

enum TSize { S_Same, S_Swapped, S_Half, S_Twice, S_Any };

struct COutcome {
    bool Refused = false;
    bool Returned = false;
    int Colority = -1; // of the result; -1: the source's own
    TSize Size = S_Same;
};

// Large enough for the halving transformers' narrowest result.
const int width = 14;
const int height = 10;

// Fields set where the fresh defaults do nothing or are refused whatever the image.
const std::map<std::wstring, std::vector<std::pair<std::string, std::string>>> settings = {
    { L"Image.GaussSmoothingIntegerCalculationsTransformer", { { "Sigma", "2" } } },
    { L"Image.FastMedianTransformer", { { "Radius", "1" } } },
    { L"Image.DenoiseTransformer", { { "Profile", "4,2,2" } } },
    { L"Image.PerspectiveRemovalTransformer", { { "TopLeftPoint", "1,1" }, { "TopRightPoint", "12,2" },
        { "BottomLeftPoint", "0,8" }, { "BottomRightPoint", "13,9" }, { "KeepCorners", "true" } } },
    { L"Image.ProjectiveTransformation", { { "Matrix", "1,0,0.5,0,1,0.5,0,0,1" }, { "TargetSize", "14x10" } } },
    { L"Image.SigmaFilter", { { "Radius", "1" } } },
    { L"Image.BWPixelReplacementTransformer", { { "Image", "{mask}" }, { "PaintRegions", "1,1,9,8/#FF0000/1" } } },
    { L"Image.MorphologicalFilter", { { "Operation", "3" }, { "Size", "2" } } },
    { L"Image.ColorFiltrationTransformer", { { "ColorIndex", "1" }, { "Mode", "1" } } },
    { L"Image.PaintingTransformer", { { "PaintRegions", "1,1,9,8#FF0000;-3,2,40,5#000000" } } },
};

// Heights of the test images other than the usual one, where a transformer takes only some heights.
const std::map<std::wstring, int> heights = {
    { L"Image.FastHoughTransformerTransformer", 8 }, // a power of two
};

// Transformers that need larger images than the test's, by how many times (the sigma filter measures noise in
// windows of 21 pixels; multiscale local contrast returns sides below 33 as they are, the local contrast images below
// 100 x 100).
const std::map<std::wstring, int> scales = { { L"Image.SigmaFilter", 5 },
    { L"Image.MultiscaleLocalContrastTransformer", 4 }, { L"Image.LocalContrastTransformer", 10 } };

// "{mask}" in a setting: a bitonal image file of the test images' size, written once.
std::string Setting(const std::string& value)
{
    if (value != "{mask}") {
        return value;
    }
    static const std::string path = [] {
        const std::string file = ProgramFolder() + "/host_sentence_mask.pbm";
        const auto files = Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices");
        files->SaveImage(MakeRandomImage(Image::C_BW, width, height, 3).Ptr(), LObj::CUnicodeString::FromUtf8(file));
        return file;
    }();
    return path;
}

std::string Describe(const COutcome& outcome)
{
    static const char* colorities[] = { "bitonal", "gray", "RGB" };
    static const char* sizes[] = { "at the same size", "with width and height swapped", "at half the size",
        "at twice the size", "at a size the parameters set" };
    if (outcome.Refused) {
        return "refused";
    }
    if (outcome.Returned) {
        return "returned as it is";
    }
    return std::string(outcome.Colority < 0 ? "kept" : colorities[outcome.Colority]) + " " + sizes[outcome.Size];
}

const char* colorityWords[] = { "bitonal", "gray", "RGB" };

// One clause: the colorities it names, then what becomes of them; false when it is not of the form.
bool ParseClause(std::string clause, std::map<int, COutcome>& outcomes)
{
    std::vector<int> named;
    for (;;) {
        bool found = false;
        for (int colority = 0; colority < 3; ++colority) {
            const std::string word = colorityWords[colority];
            if (clause.compare(0, word.size(), word) == 0) {
                named.push_back(colority);
                clause.erase(0, word.size());
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
        if (clause.compare(0, 2, ", ") == 0) {
            clause.erase(0, 2);
        } else if (clause.compare(0, 5, " and ") == 0) {
            clause.erase(0, 5);
        } else {
            break;
        }
    }
    const bool plural = named.size() > 1;
    COutcome outcome;
    std::string size;
    const std::string keep = plural ? " keep their colority " : " keeps its colority ";
    const std::string become = plural ? " become " : " becomes ";
    if (clause == (plural ? " are refused" : " is refused")) {
        outcome.Refused = true;
    } else if (clause == (plural ? " are returned as they are" : " is returned as it is")) {
        outcome.Returned = true;
    } else if (clause.compare(0, keep.size(), keep) == 0) {
        size = clause.substr(keep.size());
    } else if (clause.compare(0, become.size(), become) == 0) {
        clause.erase(0, become.size());
        for (int colority = 0; colority < 3; ++colority) {
            const std::string word = std::string(colorityWords[colority]) + " ";
            if (clause.compare(0, word.size(), word) == 0) {
                outcome.Colority = colority;
                size = clause.substr(word.size());
            }
        }
        if (outcome.Colority < 0) {
            return false;
        }
    } else {
        return false;
    }
    if (!outcome.Refused && !outcome.Returned) {
        const char* sizes[] = { "at the same size", "with width and height swapped", "at half the size",
            "at twice the size", "at a size the parameters set" };
        const auto found = std::find(std::begin(sizes), std::end(sizes), size);
        if (found == std::end(sizes)) {
            return false;
        }
        outcome.Size = static_cast<TSize>(found - std::begin(sizes));
    }
    for (const int colority : named) {
        if (outcomes.count(colority) != 0) {
            return false;
        }
        outcomes[colority] = outcome;
    }
    return true;
}

// The sentence as what it says of each colority; empty when it is not of the form or leaves one out.
std::map<int, COutcome> ParseSentence(std::string sentence)
{
    std::map<int, COutcome> outcomes;
    if (sentence.size() < 2 || sentence.back() != '.') {
        return {};
    }
    sentence.pop_back();
    if (sentence.compare(0, 7, "Bitonal") == 0 || sentence.compare(0, 4, "Gray") == 0) {
        sentence[0] = static_cast<char>(std::tolower(sentence[0]));
    }
    size_t begin = 0;
    for (;;) {
        const size_t end = sentence.find("; ", begin);
        if (!ParseClause(sentence.substr(begin, end == std::string::npos ? std::string::npos : end - begin), outcomes)) {
            return {};
        }
        if (end == std::string::npos) {
            break;
        }
        begin = end + 2;
    }
    return outcomes.size() == 3 ? outcomes : std::map<int, COutcome>();
}

// What the transformer does with a tiny image of the colority, every row of the result read.
COutcome Observe(const LObj::CUnicodeString& name, int colority)
{
    COutcome outcome;
    try {
        const auto transformer = Create<Image::IImageTransformer>(name.Str().c_str());
        const Host::CParamsClass* own = Host::FindOwnParamsClass(name);
        const LObj::CPtr<LObj::IObject> params =
            own != nullptr ? LObj::DoCreateObject(own->Name) : LObj::CPtr<LObj::IObject>();
        const auto set = settings.find(name.Str());
        for (const auto& field : set != settings.end() ? set->second : std::vector<std::pair<std::string, std::string>>()) {
            if (own == nullptr || own->FindField(field.first) == nullptr
                || own->FindField(field.first)->Set(params.Ptr(), Setting(field.second)) != Host::SR_Done) {
                ADD_FAILURE() << "the test's setting " << field.first << "=" << field.second << " does not apply";
            }
        }
        const auto scale = scales.find(name.Str());
        const int k = scale != scales.end() ? scale->second : 1;
        const auto ownHeight = heights.find(name.Str());
        const int width = k * ::width, height = ownHeight != heights.end() ? ownHeight->second : k * ::height;
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, width, height, 11);
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image.Ptr(), params.Ptr(), nullptr);
        if (result.IsNull()) {
            outcome.Refused = true;
            return outcome;
        }
        if (result.Ptr() == image.Ptr()) {
            outcome.Returned = true;
            return outcome;
        }
        const CPixels pixels = ReadPixels(result.Ptr());
        outcome.Colority = pixels.Colority == colority ? -1 : pixels.Colority;
        const std::pair<int, int> size(pixels.Width, pixels.Height);
        outcome.Size = size == std::make_pair(width, height) ? S_Same
            : size == std::make_pair(height, width)          ? S_Swapped
            : size == std::make_pair(width / 2, height / 2)  ? S_Half
            : size == std::make_pair(width * 2, height * 2)  ? S_Twice
                                                             : S_Any;
    } catch (const std::exception&) {
        outcome.Refused = true;
    }
    return outcome;
}

// A size the parameters set is any size, of the colority said.
bool Agrees(const COutcome& seen, const COutcome& says)
{
    if (says.Size == S_Any && !says.Refused && !says.Returned) {
        return !seen.Refused && !seen.Returned && seen.Colority == says.Colority;
    }
    return Describe(seen) == Describe(says);
}

class HostSentences : public ::testing::Test {
protected:
    void SetUp() override { LoadTessel(); }
};

} // namespace

TEST_F(HostSentences, EveryRegisteredTransformerSaysWhatItMakesOfEachColorityAndDoesIt)
{
    int checked = 0;
    for (const LObj::CUnicodeString& name : RegisteredRegistryNames()) {
        if (KindOf(name.Str()) != K_Transformer) {
            continue;
        }
        SCOPED_TRACE(name.ToUtf8());
        const Host::CRegistryRow* row = Host::FindRegistryRow(name);
        ASSERT_NE(row, nullptr);
        std::printf("OBSERVED %s | %s | %s | %s\n", name.ToUtf8().c_str(), Describe(Observe(name, 0)).c_str(), Describe(Observe(name, 1)).c_str(), Describe(Observe(name, 2)).c_str());
        ASSERT_NE(row->Sentence, nullptr) << "its registry row needs its sentence (see src/frame/registry.cpp)";
        const std::map<int, COutcome> said = ParseSentence(row->Sentence);
        ASSERT_EQ(said.size(), 3u) << "\"" << row->Sentence << "\" is not of the form src/frame/registry.cpp gives";
        ++checked;
        for (int colority = 0; colority < 3; ++colority) {
            const COutcome seen = Observe(name, colority);
            const COutcome& says = said.at(colority);
            EXPECT_TRUE(Agrees(seen, says)) << colorityWords[colority] << ": " << Describe(seen) << ", the sentence says "
                                            << Describe(says);
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(HostSentences, TheFormIsReadAsWritten)
{
    const struct {
        const char* Sentence;
        bool Valid;
    } cases[] = {
        { "Gray and RGB become bitonal at the same size; bitonal is refused.", true },
        { "Bitonal, gray and RGB keep their colority with width and height swapped.", true },
        { "Bitonal and RGB become gray at the same size; gray is returned as it is.", true },
        { "Gray and RGB become bitonal at the same size.", false },                    // bitonal left out
        { "Gray and RGB become bitonal at the same size; bitonal is refused", false }, // no full stop
        { "Bitonal, gray and RGB keeps its colority at the same size.", false },       // number
        { "Bitonal is refused; bitonal is refused; gray and RGB are refused.", false }, // twice
        { "Bitonal, gray and RGB are blurred.", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSentence(c.Sentence).size() == 3, c.Valid) << c.Sentence;
    }
}
