// The Windows critical section over a recursive pthread mutex, with a state word that catches misuse.
#include <cstdio>
#include <cstdlib>
#include "crt/crt.h"

namespace {

const uint32_t Initialised = 0x43524954; // "CRIT"
const uint32_t Deleted = 0x44454144;     // "DEAD"

// Stops the process unless the section is live. Null is tested first because the state word is
// read through the pointer. The Deleted value only selects the wording, and any other value counts
// as not initialised.
void Require(const CRITICAL_SECTION* section, const char* operation)
{
    if (section == nullptr || section->State != Initialised) {
        std::fprintf(stderr, "crt: %s on a critical section that is %s\n", operation,
            section == nullptr ? "null" : section->State == Deleted ? "deleted" : "not initialised");
        std::abort();
    }
}

} // namespace

extern "C" {

void InitializeCriticalSection(CRITICAL_SECTION* section)
{
    // Require cannot serve here, since a new section's state word is still unset.
    if (section == nullptr) {
        std::fprintf(stderr, "crt: InitializeCriticalSection on null\n");
        std::abort();
    }
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // The owning thread may enter again without blocking, but two enters then need two leaves.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    // Set last, so that the mark appears only once the mutex exists.
    section->State = Initialised;
}

void EnterCriticalSection(CRITICAL_SECTION* section)
{
    Require(section, "EnterCriticalSection");
    pthread_mutex_lock(&section->Mutex);
}

void LeaveCriticalSection(CRITICAL_SECTION* section)
{
    Require(section, "LeaveCriticalSection");
    pthread_mutex_unlock(&section->Mutex);
}

void DeleteCriticalSection(CRITICAL_SECTION* section)
{
    Require(section, "DeleteCriticalSection");
    pthread_mutex_destroy(&section->Mutex);
    // A second delete or a late enter now aborts, while InitializeCriticalSection may set the
    // section up again.
    section->State = Deleted;
}

}
