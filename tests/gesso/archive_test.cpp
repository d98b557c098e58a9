// Archive forms of images, metadata and the image core's parameter objects: round trips and malformed streams.
#include <gesso/gesso.h>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Writes an image of each of the three colorities to an archive, reads it back and compares
// pixels, resolution and metadata.
TEST(ImageArchive, ImagesOfEveryColorityRoundTripWithTheirMetadata)
{
    LObj::CPtr<Image::IImageInfoEditor> editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
    for (int colority : {Image::C_BW, Image::C_Gray, Image::C_RGB}) {
        LObj::CPtr<Image::IImage> source = MakeLazyCopy(MakeRandomImage(colority, 13, 7, 3).Ptr(), 3);
        // The editor hands back an image from each call, so source is reassigned every time and
        // the edits accumulate. The three entries cover an integer, a string and an empty value;
        // the negative number and the accented letters would show a lost sign or a narrowed
        // character.
        source = editor->SetMetadataEntry(source.Ptr(), L"isPhoto", MakeInt64Entry(-7).Ptr());
        source = editor->SetMetadataEntry(source.Ptr(), L"note", MakeStringEntry(L"\u00e9t\u00e9").Ptr());
        source = editor->SetMetadataEntry(source.Ptr(), L"mark", Create<Image::IMetadataEntry>(L"Image.MetadataEntry").Ptr());
        source = editor->SetImageResolution(source.Ptr(), 150);
        LObj::CPtr<Image::IImage> loaded = RoundTrip(source.Ptr());
        ASSERT_FALSE(loaded.IsNull());
        EXPECT_SAME_IMAGE(loaded.Ptr(), source.Ptr());
        EXPECT_FALSE(loaded->GetWriter().IsNull()) << "loading makes a writable image";
        LObj::CPtr<Image::IImageInfo> info = loaded->GetImageInfo();
        EXPECT_EQ(info->GetHorizontalResolution(), 150);
        const Image::IImageMetadata* metadata = info->GetMetadata();
        ASSERT_NE(metadata, nullptr);
        ASSERT_EQ(metadata->GetCount(), 3);
        int64_t number = 0;
        LObj::CUnicodeString text;
        // The typed getters report by their return value whether the entry holds that type, so
        // both the result and the value are checked.
        EXPECT_TRUE(metadata->FindEntry(L"isPhoto")->GetInt64(number));
        EXPECT_EQ(number, -7);
        EXPECT_TRUE(metadata->FindEntry(L"note")->GetString(text));
        EXPECT_EQ(text, LObj::CUnicodeString(L"\u00e9t\u00e9"));
        EXPECT_TRUE(metadata->FindEntry(L"mark")->IsEmpty());
        EXPECT_EQ(metadata->GetKey(0), LObj::CUnicodeString(L"isPhoto"));
    }
    // An image of width 0 has no pixels to store, yet its height of 3 must survive the trip.
    LObj::CPtr<Image::IImage> empty = Services()->CreateWritableGrayImage(0, 3, 300, 4);
    EXPECT_EQ(RoundTrip(empty.Ptr())->GetImageInfo()->GetHeight(), 3);
}

// Pins the byte layout, so a change to the stored form fails here even if writing and reading
// still agree with each other.
TEST(ImageArchive, TheStoredFormIsColoritySizesMetadataAndRows)
{
    LObj::CPtr<Image::IImage> image = MakeBWImage({"#..##", "....."}, 200);
    const std::vector<uint8_t> bytes = SerializeBytes(image.Ptr());
    // After the leading 0 come the colority byte, then width 5, height 2 and the two resolutions
    // of 200 as little-endian 32-bit numbers, then the metadata byte. A bitonal row is a run count
    // followed by 16-bit start and end pairs, the end exclusive: "#..##" gives 2 runs, 0 to 1 and
    // 3 to 5, and the blank row is a single 0.
    const std::vector<uint8_t> expected = {0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 200, 0, 0, 0, 200, 0, 0, 0, 0, // no metadata
        2, 0, 0, 1, 0, 3, 0, 5, 0, 0};
    EXPECT_EQ(bytes, expected);
    // The streams follow the layout above up to the fault they are named for. Four 0xFF bytes are
    // width -1, and 0xFF 0x7F is 32767. The short gray image has 3 of its 4 pixels. The run 1 to 4
    // passes width 3, three runs cannot fit in 3 pixels with gaps between them, and the runs 0 to
    // 2 and 2 to 4 meet at 2 where a gap is required.
    struct CBad {
        const char* name;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"colority 3", {0, 3, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative width", {0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bitonal too wide", {0, 0, 0xFF, 0x7F, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"short rows", {0, 1, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7}},
        {"run beyond width", {0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 4, 0}},
        {"too many runs", {0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0}},
        {"touching runs", {0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 4, 0}},
    };
    // A fresh target per stream keeps one failed load from influencing the next. The archive name
    // passed in must come back as the error's argument.
    for (const CBad& b : bad) {
        LObj::CPtr<Image::IImage> target = Create<Image::IImage>(L"Image.Private.Image");
        EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), b.bytes, L"images.bin"), L"ERR_BAD_ARCHIVE", L"images.bin") << b.name;
    }
}

TEST(ParameterArchives, RoundTripsAndTheirRanges)
{
    LObj::CPtr<Image::IStretchParams> stretch = Create<Image::IStretchParams>(L"Image.StretchParams");
    // The two resolutions differ, 300 and 301, so reading them in the wrong order would show in y.
    stretch->SetResultSize(CSize(200, 160), 300, 301);
    stretch->SetMode(1);
    LObj::CPtr<Image::IStretchParams> stretched = RoundTrip(stretch.Ptr());
    CSize size;
    int x = 0, y = 0;
    EXPECT_TRUE(stretched->GetResultSize(size, x, y));
    EXPECT_EQ(size, CSize(200, 160));
    EXPECT_EQ(y, 301);
    EXPECT_EQ(stretched->GetMode(), 1);
    // Setting a scale replaces the result size, so GetResultSize must answer false after loading.
    // 0.25 is exact in binary, which makes the plain comparison valid.
    stretch->SetScale(0.25);
    EXPECT_FALSE(RoundTrip(stretch.Ptr())->GetResultSize(size, x, y));
    EXPECT_EQ(RoundTrip(stretch.Ptr())->GetScale(), 0.25);

    LObj::CPtr<Image::IImageRotationParams> rotation = Create<Image::IImageRotationParams>(L"Image.RotationParams");
    EXPECT_EQ(rotation->GetBackgroundColor(), Image::CColor::White());
    // A negative fraction checks that the angle is kept as a numerator and denominator with its
    // sign.
    rotation->SetAngle(LObj::rational(-45, 2));
    rotation->SetBackgroundColor(Image::CColor::FromBGR(1, 2, 3));
    rotation->SetInterpolationMode(1);
    rotation->SetReservedOption(-9);
    LObj::CPtr<Image::IImageRotationParams> rotated = RoundTrip(rotation.Ptr());
    EXPECT_EQ(rotated->GetAngle(), LObj::rational(-45, 2));
    EXPECT_EQ(rotated->GetBackgroundColor(), Image::CColor::FromBGR(1, 2, 3));
    EXPECT_EQ(rotated->GetInterpolationMode(), 1);
    EXPECT_EQ(rotated->GetReservedOption(), -9);

    LObj::CPtr<Image::IBinarizationParams> binarization = Create<Image::IBinarizationParams>(L"Image.BinarizationParams");
    binarization->SetMethod(1);
    binarization->SetThreshold(17);
    binarization->SetCleanupLevel(4);
    const std::vector<uint8_t> bytes = SerializeBytes(binarization.Ptr());
    // One leading byte, the method in one byte, then the threshold and the cleanup level as 32-bit
    // numbers.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 17, 0, 0, 0, 4, 0, 0, 0}));
    LObj::CPtr<Image::IBinarizationParams> loaded = Create<Image::IBinarizationParams>(L"Image.BinarizationParams");
    // Method 2 is out of range here; in the next stream the method is 0 and the threshold bytes 0,
    // 1, 0, 0 make 256, which is refused as well.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), {0, 2, 17, 0, 0, 0, 0, 0, 0, 0}), L"ERR_BAD_ARCHIVE", L"memory");
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), L"ERR_BAD_ARCHIVE", L"memory");
    // The eight bytes after the first are the double 1.0, a usable scale, so it is the final mode
    // byte of 2 that is refused.
    EXPECT_CHECK_ERROR(DeserializeBytes(stretch.Ptr(), {0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 2}), L"ERR_BAD_ARCHIVE");

    LObj::CPtr<Image::IColorityLayersSplittingParams> split =
        Create<Image::IColorityLayersSplittingParams>(L"Image.ColorityLayersSplittingParams");
    LObj::CArray<int32_t> indices;
    indices.Add(2);
    indices.Add(0);
    split->SetIndices(indices);
    EXPECT_EQ(RoundTrip(split.Ptr())->GetIndices().Size(), 2);
    // The element count reads as -1 and must be refused before it is used as a size; the metadata
    // stream below has the same count.
    EXPECT_CHECK_ERROR(DeserializeBytes(split.Ptr(), {0, 0xFF, 0xFF, 0xFF, 0xFF}), L"ERR_BAD_ARCHIVE");

    LObj::CPtr<Image::IImageMetadata> metadata = Create<Image::IImageMetadata>(L"Image.Private.ImageMetadata");
    EXPECT_CHECK_ERROR(DeserializeBytes(metadata.Ptr(), {0, 0xFF, 0xFF, 0xFF, 0xFF}), L"ERR_BAD_ARCHIVE");
    LObj::CPtr<Image::IMetadataEntry> entry = Create<Image::IMetadataEntry>(L"Image.MetadataEntry");
    EXPECT_CHECK_ERROR(DeserializeBytes(entry.Ptr(), {0, 3}), L"ERR_BAD_ARCHIVE");
}

// These objects have no archive form of their own, so serializing them must end in the internal
// error of the base object. A class that gains its own Serialize has to leave this list.
TEST(ParameterArchives, ServicesKeepTheDefaultSerialize)
{
    for (const wchar_t* name : {L"Image.ImageServices", L"Image.AlgorithmClass", L"Image.CoordinatesConvertersCreator",
             L"Image.StretchTransformer", L"Image.CompoundCoordinatesConverter"}) {
        LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
        ASSERT_FALSE(object.IsNull());
        EXPECT_INTERNAL_ERROR(SerializeBytes(object.Ptr()), "object", 23) << LObj::CUnicodeString(name).ToUtf8();
    }
}

} // namespace
