// Expectations on the framework's two report kinds, by (file, line) or by error name.
#pragma once
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>

// Passes only if the statement throws CInternalError with this file and line. An exception of
// another type is not caught and leaves the macro. The checks are non-fatal, so the test goes on
// after a mismatch. The do-while makes the whole a single statement that takes a semicolon, even
// under an if without braces. A comma outside parentheses in the statement, as between template
// arguments, would split it into two macro arguments.
#define EXPECT_INTERNAL_ERROR(statement, file, line)                                                             \
    do {                                                                                                         \
        bool reported = false;                                                                                   \
        try {                                                                                                    \
            statement;                                                                                           \
        } catch (const LObj::CInternalError& error) {                                                            \
            reported = true;                                                                                     \
            EXPECT_STREQ(error.File(), file);                                                                    \
            EXPECT_EQ(error.Line(), line);                                                                       \
        }                                                                                                        \
        EXPECT_TRUE(reported) << "no internal error from " #statement;                                           \
    } while (false)

// Works like the macro above for CCheckError, which is identified by its error name and not by a
// place in the source. The name is turned into a CUnicodeString first, so a wide literal can be
// passed and a mismatch is compared as text. The flag catches a statement that returns normally:
// without it, the comparison in the handler would be skipped and the test would pass.
#define EXPECT_CHECK(statement, name)                                                                            \
    do {                                                                                                         \
        bool reported = false;                                                                                   \
        try {                                                                                                    \
            statement;                                                                                           \
        } catch (const LObj::CCheckError& error) {                                                               \
            reported = true;                                                                                     \
            EXPECT_EQ(error.ErrorName(), LObj::CUnicodeString(name));                                            \
        }                                                                                                        \
        EXPECT_TRUE(reported) << "no check from " #statement;                                                    \
    } while (false)
