// Internal errors and checks, and the per-thread record mode of the static part.
#include <thread>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include <loamobj/test_hooks.h>
#include "reports.h"

namespace {

TEST(ErrorsTest, ReportsThrowTheirKindWithTheirData)
{
    try {
        LObj::GenerateInternalError("image.imageinfo", 77);
        // Reached only if the report returned instead of throwing, so a silent return fails the
        // test.
        FAIL();
    } catch (const LObj::CInternalError& error) {
        EXPECT_STREQ(error.File(), "image.imageinfo");
        EXPECT_EQ(error.Line(), 77);
        EXPECT_NE(std::string(error.what()).find("image.imageinfo"), std::string::npos);
    }
    const LObj::CError custom(L"ERR_SOMETHING");
    // The check is raised with the copy, which shows that the name survives copying.
    const LObj::CError copy = custom;
    try {
        LObj::GenerateCheck(copy, L"a", L"b", L"c");
        FAIL();
    } catch (const LObj::CCheckError& error) {
        EXPECT_EQ(error.ErrorName(), L"ERR_SOMETHING");
        EXPECT_EQ(error.Param(1), L"a");
        EXPECT_EQ(error.Param(2), L"b");
        EXPECT_EQ(error.Param(3), L"c");
        // Param counts from 1, and a parameter that was not passed reads as an empty string. In
        // the message below it adds no trailing separator either.
        EXPECT_EQ(error.Param(4), L"");
        EXPECT_STREQ(error.what(), "ERR_SOMETHING: a, b, c");
    }
    EXPECT_EQ(LObj::ERR_BAD_ARCHIVE.Name(), L"ERR_BAD_ARCHIVE");
    EXPECT_EQ(LObj::ERR_BAD_ARCHIVE_VERSION.Name(), L"ERR_BAD_ARCHIVE_VERSION");
    // Both kinds are framework exceptions; neither is the other.
    EXPECT_THROW(LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE), LObj::CException);
    EXPECT_THROW(LObj::GenerateInternalError("x", 1), LObj::CException);
    // The internal-error handler stands first, so a check that was also an internal error would
    // land there and fail.
    try {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE);
    } catch (const LObj::CInternalError&) {
        FAIL();
    } catch (const LObj::CCheckError&) {
    }
}

TEST(ErrorsTest, TheStaticPartRecordsAndReturns)
{
    LObj::BeginStaticPart();
    EXPECT_FALSE(LObj::HasStaticPartError());
    // Outside a static part this call would throw and end the test; inside one it is recorded and
    // the next line runs.
    LObj::GenerateInternalError("loamobjstatic", 189);
    LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, L"name", L"", L"third");
    // A nested part neither clears the list nor ends record mode.
    LObj::BeginStaticPart();
    LObj::EndStaticPart();
    // The inner end has already run, yet this must still be recorded, because the outer part is
    // open. It becomes the third report.
    LObj::GenerateInternalError("inner", 2);
    LObj::EndStaticPart();
    ASSERT_TRUE(LObj::HasStaticPartError());
    const auto reports = LObj::Test::GetRecordedReports();
    // Asserted rather than expected, since the indexing below needs three entries. Reports keep
    // the order in which they were raised.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].Kind, LObj::Test::CReport::K_InternalError);
    EXPECT_EQ(reports[0].File, "loamobjstatic");
    EXPECT_EQ(reports[0].Line, 189);
    EXPECT_EQ(reports[1].Kind, LObj::Test::CReport::K_Check);
    EXPECT_EQ(reports[1].Name, L"ERR_BAD_ARCHIVE");
    // Params of a recorded report counts from 0, unlike Param of a thrown check, which counts from
    // 1.
    EXPECT_EQ(reports[1].Params[0], L"name");
    EXPECT_EQ(reports[1].Params[2], L"third");
    EXPECT_EQ(reports[2].File, "inner");

    // Out of the part, reports throw again; an extra end does nothing.
    LObj::EndStaticPart();
    EXPECT_INTERNAL_ERROR(LObj::GenerateInternalError("after", 3), "after", 3);
    // Ending the part keeps the list, so a caller can still ask for the errors afterwards. The
    // report just thrown did not wipe it.
    EXPECT_TRUE(LObj::HasStaticPartError());
    // The next outermost part starts with an empty list.
    LObj::BeginStaticPart();
    EXPECT_FALSE(LObj::HasStaticPartError());
    LObj::EndStaticPart();
}

TEST(ErrorsTest, RecordModeBelongsToOneThread)
{
    LObj::BeginStaticPart();
    bool otherThrew = false;
    std::thread other([&] {
        // The main thread is recording at this point, but this one is not, so the report throws.
        // It has to be caught here, as an exception that leaves a thread's function terminates the
        // program.
        try {
            LObj::GenerateInternalError("other", 4);
        } catch (const LObj::CInternalError&) {
            otherThrew = true;
        }
    });
    other.join();
    LObj::EndStaticPart();
    EXPECT_TRUE(otherThrew);
    // The other thread's report must not show up in this thread's list.
    EXPECT_FALSE(LObj::HasStaticPartError());
}

TEST(ErrorsTest, SitesThatCannotGoOnThrowEvenInRecordMode)
{
    LObj::BeginStaticPart();
    LObj::CPtr<LObj::IObject> none;
    bool threw = false;
    try {
        // There is no object to go on with, so this site throws even while reports are being
        // recorded.
        none->AddRef();
    } catch (const LObj::CInternalError& error) {
        // The line is compared so that some other internal error does not pass for the expected
        // one.
        threw = error.Line() == 344;
    }
    LObj::CArray<int> empty;
    bool indexThrew = false;
    try {
        // An empty array has no element 0 and so no reference to hand back, which is why this
        // throws too.
        empty[0] = 1;
    } catch (const LObj::CInternalError& error) {
        indexThrew = error.Line() == 300;
    }
    // Record mode ends before the expectations, so it does not leak into later tests on this
    // thread.
    LObj::EndStaticPart();
    EXPECT_TRUE(threw);
    EXPECT_TRUE(indexThrew);
    // Both errors were recorded as well as thrown.
    EXPECT_EQ(LObj::Test::GetRecordedReports().size(), 2u);
}

} // namespace
