// Strip invariance: every strip height against every reading order.
#include "stripinvariance.h"
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>

namespace TestSupport {

namespace {

enum TOrder { O_Forwards, O_Backwards, O_Shuffled };
const char* const OrderNames[] = { "forwards", "backwards", "in a shuffled order" };

// The rows of an image of the given height in one of the orders; the shuffle is its own generator's, so that it
// draws nothing from the runtime the module under test draws from.
std::vector<int> Rows(int height, TOrder order)
{
    std::vector<int> rows(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i) {
        rows[static_cast<size_t>(i)] = order == O_Backwards ? height - 1 - i : i;
    }
    if (order == O_Shuffled) {
        uint32_t state = 12345u + static_cast<uint32_t>(height);
        for (size_t i = rows.size(); i > 1; --i) {
            state = state * 1664525u + 1013904223u;
            std::swap(rows[i - 1], rows[(state >> 8) % i]);
        }
    }
    return rows;
}

} // namespace

CPixels ExpectStripInvariant(const Image::IImage* source, const CTransform& transform)
{
    const LObj::CPtr<Image::IImage> whole = Services()->CreateWritableCopy(source);
    const CPixels expected = ReadPixels(transform(whole.Ptr()).Ptr());
    const int strips[] = { 1, 3, 7, UsualStripRows(source->GetColority(), source->GetImageInfo()->GetWidth()) };
    for (const int strip : strips) {
        const LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(whole.Ptr(), strip);
        for (const TOrder order : { O_Forwards, O_Backwards, O_Shuffled }) {
            const LObj::CPtr<Image::IImage> result = transform(lazy.Ptr());
            const ::testing::AssertionResult same =
                SamePixels(ReadPixelsInOrder(result.Ptr(), Rows(result->GetImageInfo()->GetHeight(), order)), expected);
            if (!same) {
                ADD_FAILURE() << "source in strips of " << strip << " rows, result read " << OrderNames[order] << ": "
                              << same.message();
            }
            const int held = Gesso::Test::GetHeldRowCount(lazy.Ptr());
            if (held != 0) {
                ADD_FAILURE() << "source in strips of " << strip << " rows, result read " << OrderNames[order] << ": "
                              << held << " source rows left held";
            }
        }
    }
    return expected;
}

} // namespace TestSupport
