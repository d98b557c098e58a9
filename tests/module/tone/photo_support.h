// What the tests of the photo tone steps share: the fixture that starts and ends every test with no setting
// stored, and the gray form of an image as the module's conversion makes it.
#pragma once
#include <loamobj/test_hooks.h>
#include "icolorityconversionparams.h"
#include "support/transformertest.h"

namespace PhotoToneTest {

template <class TParams> class CPhotoStepTest : public TestSupport::CTransformerTest<TParams> {
protected:
    CPhotoStepTest(const wchar_t* transformerName, const wchar_t* paramsName)
        : TestSupport::CTransformerTest<TParams>(transformerName, paramsName)
    {
    }
    void SetUp() override
    {
        TestSupport::CTransformerTest<TParams>::SetUp();
        LObj::Test::ClearAllSettings();
    }
    void TearDown() override { LObj::Test::ClearAllSettings(); }
};

inline LObj::CPtr<Image::IImage> GrayForm(const Image::IImage* image)
{
    const auto conversion = TestSupport::Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
    conversion->SetInvertedGray(false);
    LObj::CPtr<Image::IImage> gray;
    TestSupport::Create<Image::IImageTransformer>(L"Image.ColorityConversionToGrayTransformer")
        ->Transform(gray, image, conversion.Ptr(), nullptr);
    return gray;
}

} // namespace PhotoToneTest
