// The stroke transformers through the loader: fresh parameters, gray and RGB given back, the checks with their
// lines, archives.
#include <gtest/gtest.h>
#include "irlestrokesparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Every call creates its own transformer, so no state passes from one run to the next. The image
// and the parameters go through unchecked, which lets the error tests hand in null or an object of
// another interface.
LObj::CPtr<Image::IImage> RunByName(const wchar_t* name, const Image::IImage* image, const LObj::IObject* params,
    Image::ICompoundCoordinatesConverter* chain = nullptr)
{
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(name)->Transform(result, image, params, chain);
    return result;
}

const wchar_t* const Filter = L"Image.RLEStrokesFilter";
const wchar_t* const Expansion = L"Image.RLEStrokesExpansionTransformer";
const wchar_t* const Contraction = L"Image.RLEStrokesContractionTransformer";

// The module is loaded before each test body, because the bodies begin by creating objects by
// name.
class RLEStrokes : public ::testing::Test {
protected:
    void SetUp() override { LoadTessel(); }
};

} // namespace

TEST_F(RLEStrokes, FreshParametersAndTheThreeTransformers)
{
    const LObj::CPtr<Image::IImage> page = MakeBWImage({ "#.##..###.", ".#.#......" });
    const auto filtration = Create<Image::IRLEStrokesFiltrationParams>(L"Image.RLEStrokesFiltrationParams");
    // Fresh parameters mean mode 0 and a length of 1: black runs of one pixel are removed and
    // longer ones stay. The lone pixel of the first row goes, and so do both pixels of the second.
    EXPECT_IMAGE_ART(RunByName(Filter, page.Ptr(), filtration.Ptr()).Ptr(), { "..##..###.", ".........." });
    filtration->SetMode(7); // any mode but 0 fills gaps
    // Gaps of one pixel between two runs are filled, so "#.##" becomes "####" while the gap of two
    // stays. The single white pixels at the row borders have black on one side only and remain
    // white.
    EXPECT_IMAGE_ART(RunByName(Filter, page.Ptr(), filtration.Ptr()).Ptr(), { "####..###.", ".###......" });
    const auto expansion = Create<Image::IRLEStrokesExpansionParams>(L"Image.RLEStrokesExpansionParams");
    // The fresh distance is 1, and each run grows by it to both sides within its own row. In the
    // second row the pixels in columns 1 and 3 cover 0 to 2 and 2 to 4, which gives five black
    // columns; nothing spreads down from the first row.
    EXPECT_IMAGE_ART(RunByName(Expansion, page.Ptr(), expansion.Ptr()).Ptr(), { "##########", "#####....." });
    const auto contraction = Create<Image::IRLEStrokesContractionParams>(L"Image.RLEStrokesContractionParams");
    // Each run loses one pixel at both ends. The run in columns 6 to 8 shrinks to column 7, and
    // runs of one or two pixels vanish.
    EXPECT_IMAGE_ART(RunByName(Contraction, page.Ptr(), contraction.Ptr()).Ptr(), { ".......#..", ".........." });
    // Only this flag differs from the run before, in which the pixel at the origin disappeared.
    contraction->SetKeepTopology(true);
    const CPixels kept = ReadPixels(RunByName(Contraction, page.Ptr(), contraction.Ptr()).Ptr());
    EXPECT_EQ(kept.At(0, 0), 1); // a one-pixel run survives
    // Distance 0 is the identity; gray and RGB come back themselves, even without parameters.
    expansion->SetDistance(0);
    // The expansion still has its fresh topology setting; only the distance was changed.
    EXPECT_SAME_IMAGE(RunByName(Expansion, page.Ptr(), expansion.Ptr()).Ptr(), page.Ptr());
    for (const wchar_t* name : { Filter, Expansion, Contraction }) {
        for (int colority : { Image::C_Gray, Image::C_RGB }) {
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 5, 4, 1);
            const auto chain = MakeChain();
            // The result must be the same object as the input, and the converter chain must still
            // receive its one step.
            EXPECT_EQ(RunByName(name, image.Ptr(), nullptr, chain.Ptr()).Ptr(), image.Ptr());
            EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
        }
    }
}

TEST_F(RLEStrokes, ChecksAndArchives)
{
    const LObj::CPtr<Image::IImage> page = MakeBWImage({ "#." });
    const auto filtration = Create<Image::IRLEStrokesFiltrationParams>(L"Image.RLEStrokesFiltrationParams");
    const auto expansion = Create<Image::IRLEStrokesExpansionParams>(L"Image.RLEStrokesExpansionParams");
    const auto contraction = Create<Image::IRLEStrokesContractionParams>(L"Image.RLEStrokesContractionParams");
    // The number in each expectation is the position of the check in the named module source and
    // moves with the code there.
    EXPECT_INTERNAL_ERROR(RunByName(Filter, nullptr, filtration.Ptr()), "rlestrokesfilter", 27);
    EXPECT_INTERNAL_ERROR(RunByName(Expansion, nullptr, expansion.Ptr()), "rlestrokesexpansiontransformer", 26);
    EXPECT_INTERNAL_ERROR(RunByName(Contraction, nullptr, contraction.Ptr()), "rlestrokescontractiontransformer", 27);
    EXPECT_INTERNAL_ERROR(RunByName(Filter, page.Ptr(), nullptr), "rlestrokesfilter", 37);
    EXPECT_INTERNAL_ERROR(RunByName(Expansion, page.Ptr(), nullptr), "rlestrokesexpansiontransformer", 36);
    EXPECT_INTERNAL_ERROR(RunByName(Contraction, page.Ptr(), nullptr), "rlestrokescontractiontransformer", 37);
    // Expansion parameters do not satisfy the filter, so the report comes from the shared error
    // code and not from the filter itself.
    EXPECT_INTERNAL_ERROR(RunByName(Filter, page.Ptr(), expansion.Ptr()), "errors", 148);
    // The setter accepts 0, and the value is refused only when the filter runs.
    filtration->SetMaxLength(0);
    EXPECT_INTERNAL_ERROR(RunByName(Filter, page.Ptr(), filtration.Ptr()), "rlestrokesfilter", 52);
    // The length is still 0. Removing runs and filling gaps check it separately, so the same bad
    // value is reported from another place once the mode changes.
    filtration->SetMode(1);
    EXPECT_INTERNAL_ERROR(RunByName(Filter, page.Ptr(), filtration.Ptr()), "rlestrokesfilter", 65);
    expansion->SetDistance(-1);
    EXPECT_INTERNAL_ERROR(RunByName(Expansion, page.Ptr(), expansion.Ptr()), "rlestrokesexpansiontransformer", 39);
    contraction->SetDistance(-1);
    EXPECT_INTERNAL_ERROR(RunByName(Contraction, page.Ptr(), contraction.Ptr()), "rlestrokescontractiontransformer", 40);

    // Archives: the filter's mode is 0 or 1 both ways; the flag byte is strict.
    filtration->SetMaxLength(9);
    EXPECT_EQ(RoundTrip(filtration.Ptr())->GetMaxLength(), 9);
    std::vector<uint8_t> bytes = SerializeBytes(filtration.Ptr());
    // The second byte holds the mode. Writing 2 there makes an archive that the object itself
    // would refuse to store.
    bytes[1] = 2;
    EXPECT_CHECK_ERROR(DeserializeBytes(Create<LObj::IObject>(L"Image.RLEStrokesFiltrationParams").Ptr(), bytes),
        L"ERR_BAD_ARCHIVE", L"memory");
    // Any nonzero mode works when filtering, as mode 7 did in the other test, but storing is
    // stricter and accepts only 0 and 1.
    filtration->SetMode(2);
    EXPECT_INTERNAL_ERROR(StoreObject(filtration.Ptr()), "rlestrokesfiltrationparams", 45);
    // Neither value is the fresh one, so a field skipped in either direction would come back as
    // its default and be noticed. The distance also replaces the -1 set for the check above.
    expansion->SetDistance(7);
    expansion->SetKeepTopology(true);
    const auto loaded = RoundTrip(expansion.Ptr());
    EXPECT_EQ(loaded->GetDistance(), 7);
    EXPECT_TRUE(loaded->GetKeepTopology());
    std::vector<uint8_t> flag = SerializeBytes(contraction.Ptr());
    flag.back() = 2;
    EXPECT_CHECK_ERROR(DeserializeBytes(Create<LObj::IObject>(L"Image.RLEStrokesContractionParams").Ptr(), flag),
        L"ERR_BAD_ARCHIVE", L"memory");
}
