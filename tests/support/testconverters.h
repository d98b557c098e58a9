// Converter-chain inspection over Gesso::Test::DescribeConverter.
#pragma once
#include <string>
#include <vector>
#include <gesso/gesso.h>

namespace TestSupport {

LObj::CPtr<Image::ICompoundCoordinatesConverter> MakeChain();
LObj::CPtr<Image::ICoordinatesConvertersCreator> ConvertersCreator();
// One description per step, in append order ("rotation 100x50->50x100 90", "foreign", ...).
std::vector<std::string> DescribeSteps(const Image::ICompoundCoordinatesConverter* chain);
// The steps joined with "; ", as the compound's own description shows them inside its brackets.
std::string DescribeChain(const Image::ICompoundCoordinatesConverter* chain);
// Forward and back integer point through a converter (no clip), for table tests.
LObj::CPoint Forward(Image::ICoordinatesConverter* converter, LObj::CPoint p, bool clip = false);
LObj::CPoint Back(Image::ICoordinatesConverter* converter, LObj::CPoint p, bool clip = false);

} // namespace TestSupport
