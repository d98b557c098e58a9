// An array with room for N elements inside the object; the heap serves above N.
#pragma once
#include "arraycore.h"

namespace LObj {

// Growth: old + max(needed - old, max(old / 2, N)); DeleteAll brings the elements back inside.
template <class T, int N> class CFastArray : public Detail::CArrayCore<T, N, N> {
    static_assert(N > 0, "CFastArray needs inline room");
};

} // namespace LObj
