// Dense and sparse float vectors.
#include <loamobj/errors.h>
#include "lml/lml.h"

namespace LML {

// Holds dense float vectors and converts them to a sparse form, which keeps the full size plus two
// parallel lists of indexes and values. An access out of range reports an internal error; where
// that report returns, reads give zero and writes change nothing.
CFloatVector::CFloatVector(int length)
{
    if (length < 0) {
        LObj::GenerateInternalError("lmlvectors", 10);
        return;
    }
    values.assign(static_cast<size_t>(length), 0.0f);
}

float CFloatVector::GetAt(int index) const
{
    if (index < 0 || index >= Size()) {
        LObj::GenerateInternalError("lmlvectors", 19);
        return 0.0f;
    }
    return values[static_cast<size_t>(index)];
}

void CFloatVector::SetAt(int index, float value)
{
    if (index < 0 || index >= Size()) {
        LObj::GenerateInternalError("lmlvectors", 28);
        return;
    }
    values[static_cast<size_t>(index)] = value;
}

CSparseFloatVector CFloatVector::SparseVector() const
{
    CSparseFloatVector sparse;
    sparse.size = Size();
    // Walking upwards leaves the indexes in ascending order: 0, 2.5, 0, -1 gives size 4, indexes 1
    // and 3, and values 2.5 and -1.
    for (int i = 0; i < Size(); ++i) {
        if (values[static_cast<size_t>(i)] != 0.0f) {
            sparse.indexes.push_back(i);
            sparse.values.push_back(values[static_cast<size_t>(i)]);
        }
    }
    return sparse;
}

int CSparseFloatVector::GetIndex(int i) const
{
    // Here i is a place in the list of stored elements, not a position in the full vector.
    if (i < 0 || i >= ElementCount()) {
        LObj::GenerateInternalError("lmlvectors", 52);
        return 0;
    }
    return indexes[static_cast<size_t>(i)];
}

float CSparseFloatVector::GetValue(int i) const
{
    if (i < 0 || i >= ElementCount()) {
        LObj::GenerateInternalError("lmlvectors", 61);
        return 0.0f;
    }
    return values[static_cast<size_t>(i)];
}

} // namespace LML
