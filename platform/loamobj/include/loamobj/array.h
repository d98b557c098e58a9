// The framework's growable array; every index is range-checked.
#pragma once
#include "arraycore.h"

namespace LObj {

// Fields: size, capacity, pointer to the elements. Growth: old + max(needed - old, max(old / 2, 8)).
template <class T> class CArray : public Detail::CArrayCore<T, 0, 8> {
};

} // namespace LObj
