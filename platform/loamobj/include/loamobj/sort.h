// Ascending stable sort of a CArray with a three-way comparison.
#pragma once
#include <algorithm>
#include "array.h"

namespace LObj {

// Stable, so equal elements keep their order and results do not depend on the sort's inner order.
template <class T> void Sort(CArray<T>& array, int (*compare)(const T&, const T&))
{
    std::stable_sort(array.begin(), array.end(), [compare](const T& a, const T& b) { return compare(a, b) < 0; });
}

} // namespace LObj
