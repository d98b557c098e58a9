// Take counts per row for one reader or writer, over a window of rows that grows as rows are taken,
// so that a strip costs its own rows and not the image's height.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Gesso {

class CRowTakes {
public:
    explicit CRowTakes(int height) : height(height) {}
    ~CRowTakes()
    {
        if (counts != local) {
            delete[] counts;
        }
    }
    CRowTakes(const CRowTakes&) = delete;
    CRowTakes& operator=(const CRowTakes&) = delete;

    void Take(int y)
    {
        if (static_cast<unsigned>(y - base) >= size) {
            Grow(y);
        }
        ++counts[y - base];
        ++total;
    }
    // False when the row is not taken.
    bool Release(int y)
    {
        const unsigned i = static_cast<unsigned>(y - base);
        if (i >= size || counts[i] == 0) {
            return false;
        }
        --counts[i];
        --total;
        return true;
    }
    int Count(int y) const
    {
        const unsigned i = static_cast<unsigned>(y - base);
        return i >= size ? 0 : counts[i];
    }
    int Total() const { return total; }
    template <class F> void ForEachTaken(F f) const
    {
        if (total == 0) {
            return;
        }
        for (unsigned i = 0; i < size; ++i) {
            if (counts[i] > 0) {
                f(base + static_cast<int>(i), counts[i]);
            }
        }
    }
    // Forgets every take; the next take opens a new window (the storage is kept).
    void Clear()
    {
        size = 0;
        total = 0;
    }

private:
    static const unsigned localSize = 16;

    void Grow(int y)
    {
        if (size == 0 || total == 0) {
            // Nothing held: a fresh window at y, reaching the way the takes go.
            const int n = std::min(static_cast<int>(localSize), height);
            base = y < base ? std::max(0, y + 1 - n) : std::min(y, height - n);
            std::fill(counts, counts + n, 0);
            size = static_cast<unsigned>(n);
            return;
        }
        const int oldSize = static_cast<int>(size);
        // Doubling keeps a run of takes in one direction linear.
        int low = std::min(base, y);
        int high = std::max(base + oldSize, y + 1);
        if (y < base) {
            low = std::max(0, std::min(low, base - oldSize));
        } else {
            high = std::min(height, std::max(high, base + 2 * oldSize));
        }
        const unsigned grown = static_cast<unsigned>(high - low);
        const unsigned shift = static_cast<unsigned>(base - low);
        int32_t* target = counts;
        if (grown > capacity) {
            target = new int32_t[grown];
        }
        std::memmove(target + shift, counts, size * sizeof(int32_t));
        std::fill(target, target + shift, 0);
        std::fill(target + shift + size, target + grown, 0);
        if (target != counts) {
            if (counts != local) {
                delete[] counts;
            }
            counts = target;
            capacity = grown;
        }
        base = low;
        size = grown;
    }

    int height;
    int base = 0;
    unsigned size = 0; // counts in the window
    unsigned capacity = localSize;
    int total = 0;
    int32_t* counts = local;
    int32_t local[localSize]; // filled as the window opens
};

} // namespace Gesso
