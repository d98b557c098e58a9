// Archive round trips of every encoding, and one corrupt stream for each failure.
#include <unistd.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include <loamobj/test_hooks.h>
#include "reports.h"

namespace {

// Values are written through a storing archive into memory, compared with the exact bytes
// expected, and read back through a loading archive. Store and Load carry out these two halves,
// and ExpectBadArchive runs Load on damaged bytes and checks the report it throws. The object
// tests add small classes that are registered by name for the length of a test, since ReadObject
// creates objects from the name in the stream. Reading has to follow the order of writing, because
// the stream carries no types or field names. The last tests repeat the round trip on a disk file
// and check the files beneath the archives.
typedef std::vector<uint8_t> CBytes;

// Runs the given writer on a storing archive and returns the bytes it produced. The inner block
// ends the archive before the bytes are taken, so whatever it does on destruction is included.
CBytes Store(const std::function<void(LObj::CArchive&)>& write)
{
    LObj::CMemoryFile file(L"stored");
    {
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        write(archive);
    }
    // Copied out because the data belongs to the file, which is gone on return.
    return CBytes(file.GetData(), file.GetData() + file.GetSize());
}

// Loads with an archive named "corrupt", so that reports can be told by their first parameter.
void Load(const CBytes& bytes, const std::function<void(LObj::CArchive&)>& read)
{
    LObj::CMemoryFile file(bytes.data(), bytes.size(), L"corrupt");
    LObj::CArchive archive(file, LObj::CArchive::D_Load);
    read(archive);
}

// Passes only if reading throws a check error with the given name, the archive's name as first
// parameter and the other two empty. An exception of another type is not caught here and fails the
// test by itself.
void ExpectBadArchive(const CBytes& bytes, const std::function<void(LObj::CArchive&)>& read,
    const wchar_t* error = L"ERR_BAD_ARCHIVE")
{
    try {
        Load(bytes, read);
        ADD_FAILURE() << "no report";
    } catch (const LObj::CCheckError& check) {
        EXPECT_EQ(check.ErrorName(), LObj::CUnicodeString(error));
        EXPECT_EQ(check.Param(1), L"corrupt");
        EXPECT_EQ(check.Param(2), L"");
        EXPECT_EQ(check.Param(3), L"");
    }
}

// Serves both as the encoding under test and as a quick way to build corrupt streams, for example
// one that starts with -1.
CBytes SmallValue(int v)
{
    return Store([v](LObj::CArchive& a) { a.WriteSmallValue(v); });
}

TEST(ArchiveTest, NumbersAreLittleEndianRawBytes)
{
    const CBytes bytes = Store([](LObj::CArchive& a) {
        // The casts pick the overload and with it the number of bytes; a bare 200 would be stored
        // as a four-byte int.
        a << int8_t(-2) << uint8_t(200) << int16_t(-300) << uint16_t(65000) << int32_t(INT32_MIN) << uint32_t(0xDEADBEEF)
          << int64_t(INT64_MIN) << uint64_t(UINT64_MAX) << 1.5f << -0.1 << true << false;
    });
    // The low byte comes first: -300 is 0xFED4 and gives D4 FE, 65000 is 0xFDE8 and gives E8 FD.
    // These 14 bytes cover the first six values.
    const CBytes expectedStart = {0xFE, 200, 0xD4, 0xFE, 0xE8, 0xFD, 0, 0, 0, 0x80, 0xEF, 0xBE, 0xAD, 0xDE};
    // The sum is 44, so there is no padding and no type mark between the values.
    ASSERT_EQ(bytes.size(), 1u + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 1 + 1);
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), bytes.begin()));
    EXPECT_EQ(bytes[bytes.size() - 2], 1);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
    Load(bytes, [](LObj::CArchive& a) {
        int8_t i8;
        uint8_t u8;
        int16_t i16;
        uint16_t u16;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
        float f;
        double d;
        bool t, fl;
        // The variables' types decide how many bytes each read takes, so they must match the
        // written ones in width and order.
        a >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> f >> d >> t >> fl;
        EXPECT_EQ(i8, -2);
        EXPECT_EQ(u8, 200);
        EXPECT_EQ(i16, -300);
        EXPECT_EQ(u16, 65000);
        EXPECT_EQ(i32, INT32_MIN);
        EXPECT_EQ(u32, 0xDEADBEEFu);
        EXPECT_EQ(i64, INT64_MIN);
        EXPECT_EQ(u64, UINT64_MAX);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, -0.1);
        EXPECT_TRUE(t);
        EXPECT_FALSE(fl);
    });
    // Doubles travel bit for bit, NaN payloads and negative zero included.
    for (double v : {-0.0, DBL_MIN, DBL_MAX, std::numeric_limits<double>::denorm_min(), std::nan("0x5")}) {
        Load(Store([v](LObj::CArchive& a) { a << v; }), [v](LObj::CArchive& a) {
            double back;
            a >> back;
            // Compared as bytes, because a NaN is unequal to itself and -0.0 equals 0.0, which
            // would hide a lost sign.
            EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
        });
    }
}

TEST(ArchiveTest, SmallValuesTakeOneByteUpTo254AndFiveBytesOtherwise)
{
    EXPECT_EQ(SmallValue(0), (CBytes{0}));
    EXPECT_EQ(SmallValue(254), (CBytes{254}));
    // 0xFF marks the long form, so 255 cannot stand as a single byte: the marker is followed by
    // the value as four little-endian bytes.
    EXPECT_EQ(SmallValue(255), (CBytes{0xFF, 0xFF, 0, 0, 0}));
    EXPECT_EQ(SmallValue(-1), (CBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(SmallValue(INT_MIN), (CBytes{0xFF, 0, 0, 0, 0x80}));

    // Every boundary and a sweep over the whole int32 range.
    std::vector<int> values = {INT_MIN, INT_MIN + 1, -255, -254, -1, 0, 1, 253, 254, 255, 256, INT_MAX - 1, INT_MAX};
    // Stops at bit 30, since 1 << 31 does not fit an int.
    for (int bit = 0; bit < 31; ++bit) {
        for (int delta : {-1, 0, 1}) {
            values.push_back((1 << bit) + delta);
            values.push_back(-(1 << bit) + delta);
        }
    }
    // The counter is 64 bits wide because the step past INT_MAX would overflow an int. The sweep
    // adds about 4300 values.
    for (int64_t v = INT_MIN; v <= INT_MAX; v += 1000003) {
        values.push_back(static_cast<int>(v));
    }
    for (int v : values) {
        const CBytes bytes = SmallValue(v);
        // Negative values take the long form too, however small they are.
        ASSERT_EQ(bytes.size(), v >= 0 && v <= 254 ? 1u : 5u) << v;
        // A failed ASSERT inside the lambda leaves only the lambda, and the sweep goes on with the
        // next value.
        Load(bytes, [v](LObj::CArchive& a) { ASSERT_EQ(a.ReadSmallValue(), v); });
    }
    // A long form of a short value is accepted.
    Load(CBytes{0xFF, 7, 0, 0, 0}, [](LObj::CArchive& a) { EXPECT_EQ(a.ReadSmallValue(), 7); });
}

TEST(ArchiveTest, VersionsRefuseNegativeAndNewerOnes)
{
    // When storing, the version passed in is written and also returned, so one Serialize method
    // can use the result in both directions.
    const CBytes stored = Store([](LObj::CArchive& a) { EXPECT_EQ(a.SerializeVersion(3), 3); });
    EXPECT_EQ(stored, (CBytes{3}));
    Load(stored, [](LObj::CArchive& a) { EXPECT_EQ(a.SerializeVersion(3), 3); });
    // A newer reader gets the stored version, not its own, and can choose the older layout by it.
    Load(stored, [](LObj::CArchive& a) { EXPECT_EQ(a.SerializeVersion(5), 3); });
    ExpectBadArchive(stored, [](LObj::CArchive& a) { a.SerializeVersion(2); }, L"ERR_BAD_ARCHIVE_VERSION");
    ExpectBadArchive(SmallValue(-1), [](LObj::CArchive& a) { a.SerializeVersion(2); }, L"ERR_BAD_ARCHIVE_VERSION");
    // With no version to read, the report is the general one and not the version one.
    ExpectBadArchive(CBytes{}, [](LObj::CArchive& a) { a.SerializeVersion(2); });
}

TEST(ArchiveTest, StringsAreCountedUtf8)
{
    const std::wstring longText(300, L'\u00e9');
    for (const std::wstring& text : {std::wstring(), std::wstring(L"Image.Region"), std::wstring(L"\u20ac\U0001F600"), longText}) {
        const CBytes bytes = Store([&](LObj::CArchive& a) { a.WriteString(text); });
        const std::string utf8 = LObj::CUnicodeString(text).ToUtf8();
        // The count is in bytes, not characters: the long text takes 5 + 600 bytes although it has
        // 300 characters.
        ASSERT_EQ(bytes.size(), (utf8.size() < 255 ? 1 : 5) + utf8.size());
        EXPECT_EQ(std::string(bytes.end() - utf8.size(), bytes.end()), utf8);
        Load(bytes, [&](LObj::CArchive& a) { EXPECT_EQ(a.ReadString().Str(), text); });
    }
}

TEST(ArchiveTest, CorruptStringsAreBadArchives)
{
    auto read = [](LObj::CArchive& a) { a.ReadString(); };
    ExpectBadArchive(CBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, read);          // negative count
    ExpectBadArchive(CBytes{0xFF, 0, 0, 0, 0x80, 'a'}, read);              // the most negative count
    ExpectBadArchive(CBytes{5, 'a', 'b'}, read);                           // beyond the end
    // The count is INT_MAX with two bytes behind it, so it has to be compared with what is left
    // before a buffer is made.
    ExpectBadArchive(CBytes{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}, read); // far beyond: nothing is allocated for it
    // C0 AF is a two-byte spelling of '/', whose one valid form is the single byte 2F.
    ExpectBadArchive(CBytes{2, 0xC0, 0xAF}, read);                         // overlong UTF-8
    // ED A0 80 would decode to U+D800, which UTF-8 does not allow.
    ExpectBadArchive(CBytes{3, 0xED, 0xA0, 0x80}, read);                   // a surrogate
    ExpectBadArchive(CBytes{0xFF, 1, 0}, read);                            // a cut-off count
}

TEST(ArchiveTest, FlagsAreReadStrictly)
{
    for (int byte = 0; byte < 256; ++byte) {
        const CBytes bytes{static_cast<uint8_t>(byte)};
        auto read = [byte](LObj::CArchive& a) {
            bool v = false;
            a >> v;
            // Reached only for the bytes 0 and 1; for the others the read above has already
            // thrown.
            EXPECT_EQ(v, byte == 1);
        };
        if (byte < 2) {
            Load(bytes, read);
        } else {
            ExpectBadArchive(bytes, read);
        }
    }
}

TEST(ArchiveTest, ReadingPastTheEndIsABadArchive)
{
    ExpectBadArchive(CBytes{1, 2, 3}, [](LObj::CArchive& a) {
        int32_t v;
        a >> v;
    });
    ExpectBadArchive(CBytes{}, [](LObj::CArchive& a) {
        uint8_t v;
        a >> v;
    });
    // The marker promises four more bytes and only two follow.
    ExpectBadArchive(CBytes{0xFF, 1, 2}, [](LObj::CArchive& a) { a.ReadSmallValue(); });
    ExpectBadArchive(CBytes(7, 0), [](LObj::CArchive& a) {
        double v;
        a >> v;
    });
    // The exact end is fine; one byte more is not.
    ExpectBadArchive(CBytes(8, 0), [](LObj::CArchive& a) {
        char buffer[9];
        // This read takes all eight bytes and must succeed, so the report has to come from the
        // next one. The helper cannot tell which of the two threw.
        a.Read(buffer, 8);
        a.Read(buffer, 1);
    });
}

TEST(ArchiveTest, ADirectionIsKept)
{
    LObj::CMemoryFile file;
    LObj::CArchive store(file, LObj::CArchive::D_Store);
    EXPECT_TRUE(store.IsStoring());
    EXPECT_FALSE(store.IsLoading());
    EXPECT_EQ(store.Name(), L"memory");
    EXPECT_EQ(store.UnicodeName(), L"memory");
    int v = 0;
    EXPECT_INTERNAL_ERROR(store.Read(&v, 4), "loamobj", 86);
    // Opened on the same file while the storing archive still exists; nothing has been written,
    // and the direction is refused before any data matters.
    LObj::CArchive load(file, LObj::CArchive::D_Load);
    EXPECT_INTERNAL_ERROR(load.Write(&v, 4), "loamobj", 85);
}

// Stored objects: a point with a version and two fields, and a pair that holds two stored objects.
class CPoint3 : public LObj::IObject {
public:
    int x = 0, y = 0;
    // One method for both directions, so the two branches must name the fields in the same order.
    // The version goes first, and on loading a version above 1 throws before a field is touched.
    void Serialize(LObj::CArchive& archive) override
    {
        archive.SerializeVersion(1);
        if (archive.IsStoring()) {
            archive << x << y;
        } else {
            archive >> x >> y;
        }
    }
};

class CPair : public LObj::IObject {
public:
    // Either may be null, which is stored as a zero tag.
    LObj::CPtr<LObj::IObject> first, second;
    // Writes no version, so the content is just two object records one after the other. Each
    // ReadObject may run another Serialize, and pairs nest as deep as the stream says.
    void Serialize(LObj::CArchive& archive) override
    {
        if (archive.IsStoring()) {
            archive.WriteObject(first.Ptr());
            archive.WriteObject(second.Ptr());
        } else {
            first = archive.ReadObject();
            second = archive.ReadObject();
        }
    }
};

// Left out of the registration on purpose: it has no name that could be written.
class CUnregistered : public LObj::IObject {
};
// Registered with a create function that returns null, and without a Serialize of its own; it
// serves both the null creation and the copy that cannot store.
class CNoStorage : public LObj::IObject {
};

class ArchiveObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LObj::RegisterCreateObjectFunction([] { return LObj::CPtr<LObj::IObject>(new CPoint3); }, typeid(CPoint3),
            L"ArchiveTest.Point");
        LObj::RegisterCreateObjectFunction([] { return LObj::CPtr<LObj::IObject>(new CPair); }, typeid(CPair),
            L"ArchiveTest.Pair");
        LObj::RegisterCreateObjectFunction([] { return LObj::CPtr<LObj::IObject>(); }, typeid(CNoStorage),
            L"ArchiveTest.Nothing");
        // Taken after the registrations, so that what they allocate does not count as a leak.
        liveBefore = LObj::Test::GetLiveAllocationCount();
    }
    void TearDown() override
    {
        // Compared before the classes are unregistered, to match the moment the count was taken.
        // The test's own pointers are gone by now, so a difference means an object was kept or
        // lost.
        EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), liveBefore);
        LObj::UnregisterCreateObjectFunction(typeid(CPoint3));
        LObj::UnregisterCreateObjectFunction(typeid(CPair));
        LObj::UnregisterCreateObjectFunction(typeid(CNoStorage));
    }
    int64_t liveBefore = 0;
};

TEST_F(ArchiveObjectTest, ObjectsRoundTripByRegisteredName)
{
    LObj::CPtr<CPoint3> point(new CPoint3);
    point->x = -5;
    point->y = 1000;
    LObj::CPtr<CPair> pair(new CPair);
    pair->first = point.Ptr();
    const CBytes bytes = Store([&](LObj::CArchive& a) { a.WriteObject(pair.Ptr()); });
    const std::string name = "ArchiveTest.Pair";
    ASSERT_GE(bytes.size(), 2 + name.size());
    // The record is the tag 1, the name's length as a small value, here 16, and the name itself,
    // followed by the object's content.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], name.size());
    EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 2 + static_cast<long>(name.size())), name);
    EXPECT_EQ(bytes.back(), 0); // the null second member

    Load(bytes, [](LObj::CArchive& a) {
        LObj::CPtr<LObj::IObject> object = a.ReadObject();
        const CPair* loaded = dynamic_cast<const CPair*>(object.Ptr());
        ASSERT_NE(loaded, nullptr);
        // Only the local pointer holds the object: the archive keeps no reference, and the cast
        // gives a plain pointer that adds none.
        EXPECT_EQ(loaded->RefCount(), 1);
        const CPoint3* p = dynamic_cast<const CPoint3*>(loaded->first.Ptr());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->x, -5);
        EXPECT_EQ(p->y, 1000);
        EXPECT_TRUE(loaded->second.IsNull());
    });
    Load(Store([](LObj::CArchive& a) { a.WriteObject(nullptr); }),
        [](LObj::CArchive& a) { EXPECT_TRUE(a.ReadObject().IsNull()); });
}

TEST_F(ArchiveObjectTest, CorruptObjectsAreBadArchives)
{
    auto read = [](LObj::CArchive& a) { a.ReadObject(); };
    // Builds just the head of an object record, tag and name. What follows, if anything, is left
    // to the caller.
    auto named = [](const char* name) {
        return Store([name](LObj::CArchive& a) {
            a.WriteSmallValue(1);
            a.WriteString(LObj::CUnicodeString::FromUtf8(name));
        });
    };
    ExpectBadArchive(CBytes{2}, read);                    // wrong tag
    ExpectBadArchive(SmallValue(-1), read);               // wrong tag
    ExpectBadArchive(named("ArchiveTest.Unknown"), read); // unknown name
    ExpectBadArchive(named("ArchiveTest.Nothing"), read); // a create function that gives null
    ExpectBadArchive(named("ArchiveTest.Point"), read);   // its fields are missing
    ExpectBadArchive(CBytes{}, read);
    // A newer version inside the object passes through as the object's own report.
    CBytes newer = named("ArchiveTest.Point");
    // The version byte of the point, one above what CPoint3 accepts.
    newer.push_back(2);
    ExpectBadArchive(newer, read, L"ERR_BAD_ARCHIVE_VERSION");
    // Nesting without end does not exhaust the stack.
    CBytes deep;
    // Each head is the first member of the pair before it, so reading descends one level for every
    // 18 bytes, 1.8 million bytes in all. It has to end in a report rather than in a stack
    // overflow.
    for (int i = 0; i < 100000; ++i) {
        const CBytes level = named("ArchiveTest.Pair");
        deep.insert(deep.end(), level.begin(), level.end());
    }
    ExpectBadArchive(deep, read);
}

TEST_F(ArchiveObjectTest, StoringAnUnregisteredClassIsAnInternalError)
{
    LObj::CPtr<CUnregistered> object(new CUnregistered);
    LObj::CMemoryFile file;
    LObj::CArchive archive(file, LObj::CArchive::D_Store);
    // The name is looked up by the object's class, and there is none to write.
    EXPECT_INTERNAL_ERROR(archive.WriteObject(object.Ptr()), "loamobj", 88);
}

TEST_F(ArchiveObjectTest, CopyObjectGoesThroughAMemoryArchive)
{
    LObj::CPtr<CPoint3> source(new CPoint3), target(new CPoint3);
    source->x = 3;
    source->y = -4;
    LObj::CopyObject(source.Ptr(), target.Ptr());
    EXPECT_EQ(target->x, 3);
    EXPECT_EQ(target->y, -4);
    LObj::CPtr<CPair> other(new CPair);
    // Source and target must be of the same class; a point's bytes would make no sense to a pair.
    EXPECT_INTERNAL_ERROR(LObj::CopyObject(source.Ptr(), other.Ptr()), "loamobj", 89);
    EXPECT_INTERNAL_ERROR(LObj::CopyObject(nullptr, target.Ptr()), "loamobj", 89);
    EXPECT_INTERNAL_ERROR(LObj::CopyObject(source.Ptr(), nullptr), "loamobj", 89);
    LObj::CPtr<CNoStorage> a(new CNoStorage), b(new CNoStorage);
    // The classes match here, so the copy gets further, and the report comes from "object" because
    // CNoStorage does not override Serialize.
    EXPECT_INTERNAL_ERROR(LObj::CopyObject(a.Ptr(), b.Ptr()), "object", 23);
}

TEST(ArchiveFileTest, FileArchivesRoundTripAndNameTheirFile)
{
    char folder[] = "/tmp/loamobj-archive-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const LObj::CUnicodeString path = LObj::CUnicodeString::FromUtf8(std::string(folder) + "/stored.bin");
    {
        LObj::CBaseFile file;
        ASSERT_TRUE(file.Open(path, LObj::CBaseFile::OM_WriteCreate));
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        archive.WriteString(L"x");
        archive << 7.25;
        // Flushed before the file is closed, as the archive itself lives on until the end of the
        // block, when the file can no longer take data.
        archive.Flush();
        file.Close();
    }
    LObj::CBaseFile file;
    ASSERT_TRUE(file.Open(path, LObj::CBaseFile::OM_Read));
    EXPECT_EQ(file.GetName(), path);
    // One byte for the count, one for the letter and eight for the double.
    EXPECT_EQ(file.GetLength(), 10);
    LObj::CArchive archive(file, LObj::CArchive::D_Load);
    EXPECT_EQ(archive.ReadString(), L"x");
    double v = 0;
    archive >> v;
    EXPECT_EQ(v, 7.25);
    // The archive has not read ahead or fallen behind: the file stands right after the last value
    // taken.
    EXPECT_EQ(file.GetPosition(), 10);
    try {
        archive >> v;
        ADD_FAILURE();
    } catch (const LObj::CCheckError& check) {
        EXPECT_EQ(check.Param(1), path);
    }
    // Moving the file moves the archive too, as it keeps no position of its own. Byte 1 is the
    // stored letter, read here as the small value 120.
    file.Seek(1);
    EXPECT_EQ(archive.ReadSmallValue(), 'x');
    file.Close();
    // The file goes first, because rmdir removes only empty folders; its absence is also what the
    // next open needs.
    unlink(path.ToUtf8().c_str());
    rmdir(folder);
    LObj::CBaseFile missing;
    // A missing file is an ordinary outcome and gives false, while using a file that is not open
    // is an internal error.
    EXPECT_FALSE(missing.Open(path, LObj::CBaseFile::OM_Read));
    EXPECT_INTERNAL_ERROR(missing.Write("a", 1), "loamobj", 80);
}

TEST(ArchiveFileTest, MemoryFilesReadWriteAndSeek)
{
    LObj::CMemoryFile file(L"scratch");
    file.Write("abcdef", 6);
    file.Seek(2);
    // Writing in the middle replaces bytes and neither inserts nor cuts off the rest.
    file.Write("XY", 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize()), "abXYef");
    file.Seek(4);
    char buffer[8] = {};
    // A short read returns the number of bytes it got and is no error at this level; it is the
    // archive that turns one into a report. The zeroed buffer ends the string.
    EXPECT_EQ(file.Read(buffer, 8), 2);
    EXPECT_STREQ(buffer, "ef");
    EXPECT_EQ(file.Read(buffer, 8), 0);
    EXPECT_INTERNAL_ERROR(file.Seek(7), "loamobj", 84);
    EXPECT_INTERNAL_ERROR(file.Seek(-1), "loamobj", 84);
    // The refused seeks have changed nothing.
    EXPECT_EQ(file.GetLength(), 6);
    EXPECT_EQ(file.GetName(), L"scratch");
}

} // namespace
