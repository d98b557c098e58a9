// Matchers for internal errors and checks.
#include "testreports.h"
#include <loamobj/errors.h>

namespace TestSupport {

::testing::AssertionResult RaisesInternalError(const std::function<void()>& f, const char* file, int line)
{
    // Each handler returns, so an exception ends in one of them and only a normal return of f gets
    // past the block. Handlers are tried in order, which is why the general std::exception one
    // stands last. Anything thrown that fits none of the three leaves this function uncaught.
    try {
        f();
    } catch (const LObj::CInternalError& error) {
        // Going through std::string compares the text of the file names, not their addresses, so
        // file must not be null. Both parts have to match: ("sweepline", 155) does not satisfy an
        // expected ("sweepline", 160).
        if (std::string(error.File()) == file && error.Line() == line) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "internal error (" << error.File() << ", " << error.Line()
                                             << "), expected (" << file << ", " << line << ")";
    } catch (const LObj::CCheckError& error) {
        return ::testing::AssertionFailure() << "check " << error.ErrorName().ToUtf8() << " ("
                                             << error.Param(1).ToUtf8() << "), expected internal error (" << file
                                             << ", " << line << ")";
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "exception " << error.what() << ", expected internal error (" << file
                                             << ", " << line << ")";
    }
    // Reached only when f returned without throwing.
    return ::testing::AssertionFailure() << "nothing raised, expected internal error (" << file << ", " << line << ")";
}

::testing::AssertionResult RaisesCheck(const std::function<void()>& f, const wchar_t* name, const wchar_t* param1)
{
    // Built before f runs, since every failure text below ends with it. L"ERR_BAD_ARCHIVE" with
    // L"memory" gives "ERR_BAD_ARCHIVE (memory)"; a null param1 leaves the name alone and is never
    // converted.
    const std::string expected = LObj::CUnicodeString(name).ToUtf8()
        + (param1 != nullptr ? " (" + LObj::CUnicodeString(param1).ToUtf8() + ")" : std::string());
    try {
        f();
    } catch (const LObj::CCheckError& error) {
        // The null test comes first, so with no param1 the name alone decides and the parameter is
        // not compared.
        if (error.ErrorName() == LObj::CUnicodeString(name)
            && (param1 == nullptr || error.Param(1) == LObj::CUnicodeString(param1))) {
            return ::testing::AssertionSuccess();
        }
        // With a null param1 only a different name leads here, yet the raised parameter is still
        // printed to help find the cause.
        return ::testing::AssertionFailure() << "check " << error.ErrorName().ToUtf8() << " ("
                                             << error.Param(1).ToUtf8() << "), expected " << expected;
    } catch (const LObj::CInternalError& error) {
        return ::testing::AssertionFailure() << "internal error (" << error.File() << ", " << error.Line()
                                             << "), expected check " << expected;
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "exception " << error.what() << ", expected check " << expected;
    }
    return ::testing::AssertionFailure() << "nothing raised, expected check " << expected;
}

::testing::AssertionResult RaisesNothing(const std::function<void()>& f)
{
    try {
        f();
    } catch (const LObj::CInternalError& error) {
        return ::testing::AssertionFailure() << "internal error (" << error.File() << ", " << error.Line() << ")";
    } catch (const LObj::CCheckError& error) {
        return ::testing::AssertionFailure() << "check " << error.ErrorName().ToUtf8() << " ("
                                             << error.Param(1).ToUtf8() << ")";
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "exception " << error.what();
    }
    // Success lies after the block because f must have run to its end.
    return ::testing::AssertionSuccess();
}

} // namespace TestSupport
