// Converter-chain inspection.
#include "testconverters.h"
#include <gesso/test_hooks.h>
#include "testimages.h"

namespace TestSupport {

LObj::CPtr<Image::ICompoundCoordinatesConverter> MakeChain()
{
    return Create<Image::ICompoundCoordinatesConverter>(L"Image.CompoundCoordinatesConverter");
}

LObj::CPtr<Image::ICoordinatesConvertersCreator> ConvertersCreator()
{
    return Create<Image::ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
}

std::vector<std::string> DescribeSteps(const Image::ICompoundCoordinatesConverter* chain)
{
    std::vector<std::string> steps;
    const int count = Gesso::Test::GetStepCount(chain);
    for (int i = 0; i < count; ++i) {
        steps.push_back(Gesso::Test::DescribeConverter(Gesso::Test::GetStep(chain, i).Ptr()));
    }
    return steps;
}

std::string DescribeChain(const Image::ICompoundCoordinatesConverter* chain)
{
    std::string text;
    for (const std::string& step : DescribeSteps(chain)) {
        text += (text.empty() ? "" : "; ") + step;
    }
    return text;
}

LObj::CPoint Forward(Image::ICoordinatesConverter* converter, LObj::CPoint p, bool clip)
{
    converter->ConvertPoint(p, clip);
    return p;
}

LObj::CPoint Back(Image::ICoordinatesConverter* converter, LObj::CPoint p, bool clip)
{
    converter->ConvertPointBack(p, clip);
    return p;
}

} // namespace TestSupport
