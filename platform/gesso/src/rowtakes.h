// Take counts per row for one reader or writer, over a window of rows that grows as rows are taken,
// so that a strip costs its own rows and not the image's height.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace Gesso {

class CRowTakes {
public:
    explicit CRowTakes(int height) : height(height) {}

    void Take(int y)
    {
        if (y < base || y >= base + static_cast<int>(counts.size())) {
            Grow(y);
        }
        ++counts[static_cast<size_t>(y - base)];
        ++total;
    }
    // False when the row is not taken.
    bool Release(int y)
    {
        if (y < base || y >= base + static_cast<int>(counts.size()) || counts[static_cast<size_t>(y - base)] == 0) {
            return false;
        }
        --counts[static_cast<size_t>(y - base)];
        --total;
        return true;
    }
    int Count(int y) const
    {
        return y < base || y >= base + static_cast<int>(counts.size()) ? 0 : counts[static_cast<size_t>(y - base)];
    }
    int Total() const { return total; }
    template <class F> void ForEachTaken(F f) const
    {
        if (total == 0) {
            return;
        }
        for (size_t i = 0; i < counts.size(); ++i) {
            if (counts[i] > 0) {
                f(base + static_cast<int>(i), counts[i]);
            }
        }
    }
    void Clear()
    {
        std::fill(counts.begin(), counts.end(), 0);
        total = 0;
    }

private:
    void Grow(int y)
    {
        if (counts.empty()) {
            base = y;
            counts.assign(static_cast<size_t>(std::min(16, height - y)), 0);
            return;
        }
        const int size = static_cast<int>(counts.size());
        // Doubling keeps a run of takes in one direction linear.
        int low = std::min(base, y);
        int high = std::max(base + size, y + 1);
        if (y < base) {
            low = std::max(0, std::min(low, base - size));
        } else {
            high = std::min(height, std::max(high, base + 2 * size));
        }
        std::vector<int32_t> grown(static_cast<size_t>(high - low), 0);
        std::copy(counts.begin(), counts.end(), grown.begin() + (base - low));
        counts.swap(grown);
        base = low;
    }

    int height;
    int base = 0;
    int total = 0;
    std::vector<int32_t> counts;
};

} // namespace Gesso
