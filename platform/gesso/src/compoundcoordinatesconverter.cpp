// "Image.CompoundCoordinatesConverter": a chain of converters applied in append order forward and in reverse
// back; and the test hooks that inspect chains.
#include <vector>
#include <gesso/converters.h>
#include <gesso/test_hooks.h>
#include "coordinatesconverter.h"
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

// Joins converters into a chain that can be used like a single converter. A forward call passes
// one region, rectangle or point through the steps in turn, and a back call runs their back
// conversions from last to first. Each step changes the value in place, so the output of one is
// the input of the next, and the clip flag goes to every step. The test functions after the class
// count, fetch and describe the steps.
class CCompoundConverter final : public Image::ICompoundCoordinatesConverter, public CConverterBase {
public:
    void Append(const Image::ICoordinatesConverter* step) override
    {
        Require(step != nullptr, 620);
        // The conversions are non-const methods, hence the cast. The chain holds the step itself,
        // not a copy.
        steps.emplace_back(const_cast<Image::ICoordinatesConverter*>(step));
    }

    // An empty chain reports 0 x 0, and its conversions leave their argument untouched.
    CSize GetSourceSize() const override { return steps.empty() ? CSize() : steps.front()->GetSourceSize(); }
    CSize GetResultSize() const override { return steps.empty() ? CSize() : steps.back()->GetResultSize(); }

    void ConvertRegion(LObj::CPtr<Image::IRegion>& region, bool clip) override
    {
        // The region pointer is captured by reference, so a step that replaces it hands the new
        // region to the next step.
        Forward([&](Image::ICoordinatesConverter* s) { s->ConvertRegion(region, clip); });
    }
    void ConvertRect(LObj::CRect& rect, bool clip) override
    {
        Forward([&](Image::ICoordinatesConverter* s) { s->ConvertRect(rect, clip); });
    }
    void ConvertPoint(CFPoint& point, bool clip) override
    {
        Forward([&](Image::ICoordinatesConverter* s) { s->ConvertPoint(point, clip); });
    }
    void ConvertPoint(LObj::CPoint& point, bool clip) override
    {
        Forward([&](Image::ICoordinatesConverter* s) { s->ConvertPoint(point, clip); });
    }
    void ConvertRegionBack(LObj::CPtr<Image::IRegion>& region, bool clip) override
    {
        Backward([&](Image::ICoordinatesConverter* s) { s->ConvertRegionBack(region, clip); });
    }
    void ConvertRectBack(LObj::CRect& rect, bool clip) override
    {
        Backward([&](Image::ICoordinatesConverter* s) { s->ConvertRectBack(rect, clip); });
    }
    void ConvertPointBack(CFPoint& point, bool clip) override
    {
        // With a crop at (10, 0) and then a doubling of the width, x = 15 goes to 5 and on to 10;
        // the way back has to halve first, giving 5, and then add 10.
        Backward([&](Image::ICoordinatesConverter* s) { s->ConvertPointBack(point, clip); });
    }
    void ConvertPointBack(LObj::CPoint& point, bool clip) override
    {
        Backward([&](Image::ICoordinatesConverter* s) { s->ConvertPointBack(point, clip); });
    }

    // A nested chain prints its own brackets, and an empty one gives "compound[]".
    std::string Describe() const override
    {
        std::string text = "compound[";
        for (size_t i = 0; i < steps.size(); ++i) {
            text += (i == 0 ? "" : "; ") + Gesso::Test::DescribeConverter(steps[i].Ptr());
        }
        return text + "]";
    }

    int Count() const { return static_cast<int>(steps.size()); }
    LObj::CPtr<Image::ICoordinatesConverter> Step(int index) const
    {
        // Checked while still signed, since the cast would turn -1 into a huge index.
        Require(index >= 0 && index < Count(), 621);
        return steps[static_cast<size_t>(index)];
    }

private:
    template <class F> void Forward(F f)
    {
        for (const auto& step : steps) {
            f(step.Ptr());
        }
    }
    template <class F> void Backward(F f)
    {
        // The index is compared with 0 before it is decremented, so it runs from size - 1 down to
        // 0 without wrapping, and an empty chain makes no pass.
        for (size_t i = steps.size(); i-- > 0;) {
            f(steps[i].Ptr());
        }
    }

    // Converters are not changed by their conversions; the const of Append is the caller's promise.
    std::vector<LObj::CPtr<Image::ICoordinatesConverter>> steps;
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(CompoundCoordinatesConverter, Gesso::CCompoundConverter)

namespace Gesso {
namespace Test {

int GetStepCount(const Image::ICompoundCoordinatesConverter* chain)
{
    // The cast gives null for a null chain and for one of another class, so both end in the check
    // below.
    const CCompoundConverter* own = dynamic_cast<const CCompoundConverter*>(chain);
    Require(own != nullptr, 622);
    return own->Count();
}

LObj::CPtr<Image::ICoordinatesConverter> GetStep(const Image::ICompoundCoordinatesConverter* chain, int index)
{
    const CCompoundConverter* own = dynamic_cast<const CCompoundConverter*>(chain);
    Require(own != nullptr, 623);
    return own->Step(index);
}

std::string DescribeConverter(const Image::ICoordinatesConverter* converter)
{
    if (converter == nullptr) {
        return "null";
    }
    // Describe belongs to CConverterBase and not to the public interface, so a converter without
    // that base can only be called foreign.
    const CConverterBase* own = dynamic_cast<const CConverterBase*>(converter);
    return own == nullptr ? "foreign" : own->Describe();
}

} // namespace Test
} // namespace Gesso
