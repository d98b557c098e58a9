// What the sweeps count as a failure: any exception but the reports a class may give, named with the run.
#pragma once
#include <functional>
#include <new>
#include <string>
#include <loamobj/loamobj.h>

namespace SweepTest {

// Runs f; empty when it returns, raises a check, or (when allowed) an internal error; otherwise what it threw.
inline std::string UnexpectedFailure(const std::function<void()>& f, const std::string& what, bool internalErrors)
{
    try {
        f();
    } catch (const LObj::CCheckError&) {
    } catch (const LObj::CInternalError& error) {
        if (!internalErrors) {
            return what + ": " + error.what();
        }
    } catch (const std::bad_alloc&) {
        return what + ": out of memory";
    } catch (const std::exception& error) {
        return what + ": threw " + error.what();
    }
    return "";
}

} // namespace SweepTest
