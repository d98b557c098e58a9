// Matchers for the two report kinds: internal errors by (file, line), checks by (name, first parameter).
#pragma once
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include <loamobj/errors.h>

namespace TestSupport {

// Runs f; success when it throws LObj::CInternalError with exactly this file and line.
::testing::AssertionResult RaisesInternalError(const std::function<void()>& f, const char* file, int line);
// Runs f; success when it throws LObj::CCheckError named name whose first parameter is param1
// (param1 null: any first parameter).
::testing::AssertionResult RaisesCheck(const std::function<void()>& f, const wchar_t* name,
    const wchar_t* param1 = nullptr);
// Runs f; success when it throws nothing (the text names what it threw otherwise).
::testing::AssertionResult RaisesNothing(const std::function<void()>& f);

} // namespace TestSupport

#define EXPECT_INTERNAL_ERROR(statement, file, line) \
    EXPECT_TRUE(::TestSupport::RaisesInternalError([&] { statement; }, (file), (line)))
#define ASSERT_INTERNAL_ERROR(statement, file, line) \
    ASSERT_TRUE(::TestSupport::RaisesInternalError([&] { statement; }, (file), (line)))
// EXPECT_CHECK_ERROR(statement, L"ERR_BAD_ARCHIVE") or EXPECT_CHECK_ERROR(statement, L"ERR_BAD_ARCHIVE", L"memory")
#define EXPECT_CHECK_ERROR(statement, ...) \
    EXPECT_TRUE(::TestSupport::RaisesCheck([&] { statement; }, __VA_ARGS__))
#define EXPECT_NO_REPORT(statement) EXPECT_TRUE(::TestSupport::RaisesNothing([&] { statement; }))
