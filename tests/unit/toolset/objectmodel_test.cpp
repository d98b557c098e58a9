// Creation by name with an interface check, reader and writer access, empty images, rounding and the
// archive helpers that parameter classes follow.
#include <cmath>
#include <gtest/gtest.h>
#include <vector>
#include "toolset/objectmodel.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// A loading archive over the given bytes, named so that reports can be told by their first parameter.
struct CLoadArchive {
    explicit CLoadArchive(const std::vector<uint8_t>& bytes) : file(bytes.data(), bytes.size(), L"params.bin"),
        archive(file, LObj::CArchive::D_Load)
    {
    }
    // Declared before archive because members are constructed in this order, and the archive is
    // opened on the file. Destruction runs in reverse, so the archive goes first while its file
    // still exists.
    LObj::CMemoryFile file;
    LObj::CArchive archive;
};

// The bytes a storing archive writes when store runs on it.
template <class F> std::vector<uint8_t> Stored(F store)
{
    LObj::CMemoryFile file(L"params.bin");
    {
        // The inner scope ends the archive before the bytes are taken from the file, so nothing is
        // read while it is still open.
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        store(archive);
    }
    // The bytes are copied out because the file is destroyed on return.
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

} // namespace

TEST(FrameCreateObject, GivesOneReferenceOfTheAskedInterface)
{
    const LObj::CPtr<Image::IRegion> region = Image::CreateObject<Image::IRegion>(L"Image.Region");
    ASSERT_FALSE(region.IsNull());
    // A count of one shows that the returned pointer is the sole owner and that creation left no
    // reference of its own behind.
    EXPECT_EQ(region->RefCount(), 1);
    LObj::CPtr<Image::IImageServices> services;
    // The second form fills a pointer given by the caller and deduces the interface from its type.
    Image::CreateObject(services, L"Image.ImageServices");
    ASSERT_FALSE(services.IsNull());
    EXPECT_EQ(services->RefCount(), 1);
}

TEST(FrameCreateObject, AnotherInterfaceOrAnUnknownNameIsAFailedCast)
{
    // The class exists but has another interface. The unknown name below gives the same report, so
    // a caller cannot tell the two apart by it.
    EXPECT_INTERNAL_ERROR(Image::CreateObject<Image::IRegion>(L"Image.ImageServices"), "errors", 140);
    EXPECT_INTERNAL_ERROR(Image::CreateObject<Image::IRegion>(L"Image.NoSuchClass"), "errors", 140);
    LObj::CPtr<Image::IRegion> region;
    EXPECT_INTERNAL_ERROR(Image::CreateObject(region, L"Image.ImageServices"), "errors", 140);
    // The caller's pointer stays null after the failed cast, so no object of the wrong type is
    // left in it.
    EXPECT_TRUE(region.IsNull());
}

TEST(FrameCreateObject, CheckCastAndCountedPointerReports)
{
    const LObj::CPtr<Image::IRegion> region = Image::CreateRegion();
    const LObj::IObject* object = region.Ptr();
    // A successful cast gives back the same object, not a copy or a wrapper.
    EXPECT_EQ(Image::CheckCast<Image::IRegion>(object), region.Ptr());
    EXPECT_INTERNAL_ERROR(Image::CheckCast<Image::IImageServices>(object), "errors", 148);
    // A null object fails the check just as an object of another interface does.
    EXPECT_INTERNAL_ERROR(Image::CheckCast<Image::IRegion>(static_cast<const LObj::IObject*>(nullptr)), "errors", 148);

    LObj::CPtr<Image::IRegion> none;
    LObj::CPtr<const Image::IRegion> constNone;
    // The report comes from the arrow of the counted pointer, before IsEmpty could run on a null
    // object. Pointers to const and to non-const objects report from different lines, and
    // CheckedPointer below reports as they do.
    EXPECT_INTERNAL_ERROR(none->IsEmpty(), "object", 344);
    EXPECT_INTERNAL_ERROR(constNone->IsEmpty(), "object", 480);
    EXPECT_INTERNAL_ERROR(Image::CheckedPointer(static_cast<Image::IRegion*>(nullptr)), "object", 344);
    EXPECT_INTERNAL_ERROR(Image::CheckedPointer(static_cast<const Image::IRegion*>(nullptr)), "object", 480);
    // Its caller goes on to use the pointer, so it throws even where reports only record.
    LObj::BeginStaticPart();
    bool threw = false;
    try {
        Image::CheckedPointer(static_cast<Image::IRegion*>(nullptr));
    } catch (const LObj::CInternalError& error) {
        // The exception is caught here so that EndStaticPart is still reached, and the line is
        // compared so that another internal error does not pass for the expected one.
        threw = error.Line() == 344;
    }
    LObj::EndStaticPart();
    EXPECT_TRUE(threw);

    // Assigning a pointer to itself keeps the object alive.
    LObj::CPtr<Image::IRegion> only = Image::CreateRegion();
    only = only;
    // This pointer holds the single reference. An assignment that released the old object before
    // taking the new one would destroy it here; the count of 1 afterwards also rules out an extra
    // reference.
    only = only.Ptr();
    ASSERT_FALSE(only.IsNull());
    EXPECT_EQ(only->RefCount(), 1);
    EXPECT_TRUE(only->IsEmpty());
}

TEST(FrameImageAccess, ReadersAndWritersOfTheImagesColority)
{
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(3, 2, { 1, 2, 3, 4, 5, 6 });
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(1, 1, { 10, 20, 30 });
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#." });

    const LObj::CPtr<Image::IGrayImageReader> grayReader = Image::GetGrayReader(gray.Ptr());
    ASSERT_FALSE(grayReader.IsNull());
    EXPECT_EQ(grayReader->RefCount(), 1);
    EXPECT_EQ(grayReader->GetLine(1)[2].Value, 6);
    // Each line taken from a reader is released with the same index before the reader goes.
    grayReader->ReleaseLine(1);
    LObj::CPtr<Image::IRGBImageReader> rgbReader;
    Image::GetRGBReader(rgb.Ptr(), rgbReader);
    // The third byte, 30, comes back as Red, so the bytes of a pixel are given in the order blue,
    // green, red.
    EXPECT_EQ(rgbReader->GetLine(0)[0].Red, 30);
    rgbReader->ReleaseLine(0);
    LObj::CPtr<Image::IRLEImageReader> bwReader;
    Image::GetImageReader(bw.Ptr(), bwReader);
    // The text shows the black runs of a line as half-open ranges: one black pixel at 0 is [0,1).
    EXPECT_EQ(LineText(bwReader->GetLine(0)), "[0,1)");
    bwReader->ReleaseLine(0);

    EXPECT_FALSE(Image::GetGrayWriter(gray.Ptr()).IsNull());
    EXPECT_FALSE(Image::GetRGBWriter(rgb.Ptr()).IsNull());
    EXPECT_FALSE(Image::GetRLEWriter(bw.Ptr()).IsNull());
}

TEST(FrameImageAccess, AnotherInterfaceOrNoWriterIsAFailedCast)
{
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(2, 2, { 0, 0, 0, 0 });
    // A lazy copy can be read but has no writer, so asking for one fails as a cast does, in both
    // forms of the call.
    const LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(gray.Ptr());
    EXPECT_INTERNAL_ERROR(Image::GetRGBReader(gray.Ptr()), "errors", 140);
    EXPECT_INTERNAL_ERROR(Image::GetRLEReader(gray.Ptr()), "errors", 140);
    EXPECT_INTERNAL_ERROR(Image::GetRGBWriter(gray.Ptr()), "errors", 140);
    EXPECT_INTERNAL_ERROR(Image::GetGrayWriter(lazy.Ptr()), "errors", 140);
    LObj::CPtr<Image::IGrayImageWriter> writer;
    EXPECT_INTERNAL_ERROR(Image::GetGrayWriter(lazy.Ptr(), writer), "errors", 140);
    // A reader is asked of a const image and a writer of a non-const one, hence the two different
    // lines for null.
    EXPECT_INTERNAL_ERROR(Image::GetGrayReader(nullptr), "object", 480);
    EXPECT_INTERNAL_ERROR(Image::GetGrayWriter(nullptr), "object", 344);
}

TEST(FrameImageAccess, RegionsAndTheInfoEditor)
{
    const LObj::CPtr<Image::IRegion> empty = Image::CreateRegion();
    EXPECT_TRUE(empty->IsEmpty());
    const LObj::CPtr<Image::IRegion> rect = Image::CreateRegionFromRect(LObj::CRect(2, 3, 7, 5));
    EXPECT_EQ(rect->GetBoundingRect(), LObj::CRect(2, 3, 7, 5));
    // The right and bottom sides are exclusive: (7 - 2) * (5 - 3) = 10.
    EXPECT_EQ(rect->GetArea(), 10);
    EXPECT_EQ(rect->RefCount(), 1);
    LObj::CPtr<Image::IImageInfoEditor> editor;
    Image::CreateImageInfoEditor(editor);
    EXPECT_FALSE(editor.IsNull());
}

TEST(FrameEmptyImages, TakeSizeAndResolutionGivenAndTheSourcesMetadata)
{
    const LObj::CPtr<Image::IImageServices> services = Services();
    // Size and resolutions differ from those asked for below, so a value copied from the source by
    // mistake would be noticed.
    const LObj::CPtr<Image::IImageInfo> plain = services->CreateImageInfo(40, 30, 200, 100, nullptr, nullptr);
    // The editor yields an image carrying the entry, and its info then serves as a source with
    // metadata. The temporary editor lives until the end of this statement.
    const LObj::CPtr<Image::IImage> marked = Image::CreateObject<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")
        ->SetMetadataEntry(MakeGrayImage(1, 1, { 0 }).Ptr(), L"isPhoto", MakeInt64Entry(1).Ptr());
    const LObj::CPtr<Image::IImageInfo> markedInfo = marked->GetImageInfo();

    struct CCase {
        const char* Name;
        bool Rgb;
        const Image::IImageInfo* Source;
        int Entries;
    } cases[] = {
        { "gray, no metadata", false, plain.Ptr(), 0 },
        { "RGB, no metadata", true, plain.Ptr(), 0 },
        { "gray, marked", false, markedInfo.Ptr(), 1 },
        { "RGB, marked", true, markedInfo.Ptr(), 1 },
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const LObj::CPtr<Image::IImage> image = c.Rgb ? Image::CreateEmptyRGBImage(c.Source, CSize(5, 7), 150)
                                                      : Image::CreateEmptyGrayImage(c.Source, CSize(5, 7), 150);
        EXPECT_EQ(image->GetColority(), c.Rgb ? Image::C_RGB : Image::C_Gray);
        const LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
        EXPECT_EQ(info->GetWidth(), 5);
        EXPECT_EQ(info->GetHeight(), 7);
        EXPECT_EQ(info->GetHorizontalResolution(), 150);
        EXPECT_EQ(info->GetVerticalResolution(), 150);
        // An info without metadata may return null here, which counts as no entries.
        const int entries = info->GetMetadata() != nullptr ? info->GetMetadata()->GetCount() : 0;
        EXPECT_EQ(entries, c.Entries);
        if (c.Entries == 1) {
            EXPECT_NE(info->GetMetadata()->FindEntry(L"isPhoto"), nullptr);
        }
        // An empty image is made to be filled, so unlike a lazy one it must give a writer.
        EXPECT_FALSE(image->GetWriter().IsNull());
    }
    LObj::CPtr<Image::IImage> out;
    Image::CreateEmptyGrayImage(out, plain.Ptr(), CSize(2, 1), 300);
    EXPECT_EQ(out->GetImageInfo()->GetWidth(), 2);
    // The source info is needed even though size and resolution are passed separately; null is
    // reported instead of meaning no metadata.
    EXPECT_INTERNAL_ERROR(Image::CreateEmptyRGBImage(nullptr, CSize(1, 1), 300), "object", 480);
}

TEST(FrameRoundToInt, HalvesGoAwayFromZero)
{
    // Halves go outward on both sides: 2.5 gives 3 and -2.5 gives -3, where rounding to even would
    // give 2 and -2. The values around 1e9 are exact in a double, so they are true halves and not
    // approximations.
    const struct {
        double X;
        int Expected;
    } cases[] = {
        { 0.0, 0 }, { -0.0, 0 }, { 0.4999999, 0 }, { 0.5, 1 },
        // x + 0.5 is taken in double: the largest double below one half sums to 1.0.
        { 0.49999999999999994, 1 }, { 1.5, 2 }, { 2.5, 3 }, { 2.4999, 2 },
        { -0.4, 0 }, { -0.5, -1 }, { -1.5, -2 }, { -2.5, -3 }, { -2.6, -3 }, { 1e9 + 0.5, 1000000001 },
        { -1e9 - 0.5, -1000000001 },
        // Beyond the int range the result saturates; NaN gives 0.
        { 2147483646.5, 2147483647 }, { 1e300, 2147483647 }, { HUGE_VAL, 2147483647 }, { -2147483648.4, -2147483648 },
        { -1e300, -2147483647 - 1 }, { -HUGE_VAL, -2147483647 - 1 }, { std::nan(""), 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Image::RoundToInt(c.X), c.Expected) << c.X;
    }
}

TEST(FrameArchive, FlagsLoadStrictly)
{
    // Bytes other than 0 and 1 are refused rather than read as true, so a damaged archive is
    // noticed at the flag.
    const struct {
        uint8_t Byte;
        bool Valid;
        bool Value;
    } cases[] = { { 0, true, false }, { 1, true, true }, { 2, false, false }, { 255, false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Byte));
        CLoadArchive load({ c.Byte });
        // The variable starts as the opposite of the expected flag, so a call that left it
        // untouched would fail.
        bool value = !c.Value;
        if (c.Valid) {
            // The archive itself is returned, which allows reads to be chained.
            EXPECT_EQ(&Image::ReadArchiveBool(load.archive, value), &load.archive);
            EXPECT_EQ(value, c.Value);
        } else {
            EXPECT_CHECK_ERROR(Image::ReadArchiveBool(load.archive, value), L"ERR_BAD_ARCHIVE", L"params.bin");
        }
    }
    for (bool flag : { false, true }) {
        // The same function stores or loads depending on the direction of the archive, so one line
        // in a class serves both.
        const std::vector<uint8_t> bytes = Stored([&](LObj::CArchive& archive) { Image::SerializeBool(archive, flag); });
        EXPECT_EQ(bytes, std::vector<uint8_t>{ static_cast<uint8_t>(flag ? 1 : 0) });
        CLoadArchive load(bytes);
        bool value = !flag;
        Image::SerializeBool(load.archive, value);
        EXPECT_EQ(value, flag);
    }
}

TEST(FrameArchive, EnumerationsAreSmallValuesCheckedUnsigned)
{
    enum TMode { M_First = 0, M_Second = 1, M_Last = 2 };
    // Within the range: a round trip through one small-value byte.
    for (TMode mode : { M_First, M_Last }) {
        const std::vector<uint8_t> bytes =
            Stored([&](LObj::CArchive& archive) { Image::SerializeEnum(archive, mode, M_Last, "modeparams", 41); });
        EXPECT_EQ(bytes, std::vector<uint8_t>{ static_cast<uint8_t>(mode) });
        CLoadArchive load(bytes);
        // M_Second is neither of the stored modes, so an unchanged variable cannot pass for a
        // loaded one.
        TMode loaded = M_Second;
        EXPECT_NO_REPORT(Image::SerializeEnum(load.archive, loaded, M_Last, "modeparams", 41));
        EXPECT_EQ(loaded, mode);
    }
    // Beyond it when loading, -1 among them (0xFF, then the int32): the archive check.
    for (int stored : { 3, 254, -1 }) {
        SCOPED_TRACE(stored);
        // The value is written directly, past the check that SerializeEnumValue makes when
        // storing, so that a bad value gets into the bytes at all.
        const std::vector<uint8_t> bytes = Stored([&](LObj::CArchive& archive) { archive.WriteSmallValue(stored); });
        CLoadArchive load(bytes);
        int value = 0;
        // The limit of 2 is inclusive. Taken as unsigned, -1 becomes the largest value, so one
        // comparison refuses both ends of the range. The report names the archive and not the
        // class.
        EXPECT_CHECK_ERROR(Image::SerializeEnumValue(load.archive, value, 2, "modeparams", 41), L"ERR_BAD_ARCHIVE",
            L"params.bin");
    }
    // Beyond it when storing: the class's own internal error first.
    for (int value : { 3, -1 }) {
        SCOPED_TRACE(value);
        LObj::CMemoryFile file(L"params.bin");
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        // The name and line passed in come back in the report, so it points to the parameter class
        // and not to the helper.
        EXPECT_INTERNAL_ERROR(Image::SerializeEnumValue(archive, value, 2, "modeparams", 41), "modeparams", 41);
    }
}

TEST(FrameArchive, StoredObjectsLoadUnderTheirInterface)
{
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(1, 2, 4, 3));
    // The helper both loads and stores and so takes a pointer it may change; this copy shares the
    // object with the const one.
    LObj::CPtr<Image::IRegion> member = region;
    const std::vector<uint8_t> withRegion =
        Stored([&](LObj::CArchive& archive) { Image::SerializeObject(archive, member); });
    const std::vector<uint8_t> withNull = Stored([&](LObj::CArchive& archive) { archive.WriteObject(nullptr); });
    const LObj::CPtr<Image::IMetadataEntry> entry = MakeInt64Entry(7);
    // An entry is a valid stored object but not a region, which makes it the case of a wrong
    // interface when loaded.
    const std::vector<uint8_t> withEntry = Stored([&](LObj::CArchive& archive) { archive.WriteObject(entry.Ptr()); });

    {
        CLoadArchive load(withRegion);
        LObj::CPtr<Image::IRegion> loaded;
        Image::SerializeObject(load.archive, loaded);
        ASSERT_FALSE(loaded.IsNull());
        // Loading creates a new object, equal in content and held by the loaded pointer alone.
        EXPECT_NE(loaded.Ptr(), region.Ptr());
        EXPECT_EQ(loaded->GetBoundingRect(), LObj::CRect(1, 2, 4, 3));
        EXPECT_EQ(loaded->RefCount(), 1);
    }
    {
        // A stored null is accepted and releases what the member held.
        CLoadArchive load(withNull);
        LObj::CPtr<Image::IRegion> loaded = Image::CreateRegion();
        const LObj::CPtr<Image::IRegion> old = loaded;
        EXPECT_NO_REPORT(Image::ReadTypedObject(load.archive, loaded));
        EXPECT_TRUE(loaded.IsNull());
        // The second pointer keeps the old region alive so that its count can be read. Two would
        // mean that the load cleared the member without releasing its reference.
        EXPECT_EQ(old->RefCount(), 1);
    }
    {
        CLoadArchive load(withEntry);
        LObj::CPtr<Image::IRegion> loaded = Image::CreateRegion();
        EXPECT_CHECK_ERROR(Image::ReadTypedObject(load.archive, loaded), L"ERR_BAD_ARCHIVE", L"params.bin");
        // The member held a region before the call and is null after the failure, so neither the
        // old object nor the one of the wrong type stays in it.
        EXPECT_TRUE(loaded.IsNull());
    }
}

TEST(FrameArchive, NumbersAreRawBytes)
{
    double sigma = -2.75;
    int32_t count = -3;
    const std::vector<uint8_t> bytes = Stored([&](LObj::CArchive& archive) {
        Image::SerializeRaw(archive, sigma);
        Image::SerializeRaw(archive, count);
    });
    // Eight bytes of the double and four of the integer, with no tag, length or padding between
    // them.
    ASSERT_EQ(bytes.size(), 12u);
    CLoadArchive load(bytes);
    double loadedSigma = 0;
    int32_t loadedCount = 0;
    // Since the bytes carry no types, they must be read back with the same types and in the same
    // order as they were stored.
    Image::SerializeRaw(load.archive, loadedSigma);
    Image::SerializeRaw(load.archive, loadedCount);
    // The double is compared exactly because its bytes are copied, without any conversion that
    // could round.
    EXPECT_EQ(loadedSigma, sigma);
    EXPECT_EQ(loadedCount, count);
}
