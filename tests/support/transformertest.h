// The fixture of a transformer's module tests: the module loaded, the image services, the transformer and its
// parameter object made by registered name, and the transformer run with them.
#pragma once
#include <gtest/gtest.h>
#include <gesso/gesso.h>
#include "stripinvariance.h"
#include "testimages.h"
#include "testmodule.h"

namespace TestSupport {

// TParams: the parameter interface the tests set; TTransformer: the transformer's own interface. A null transformer
// or parameter name makes none (tests that run several transformers by name, or take no parameters).
template <class TParams = LObj::IObject, class TTransformer = Image::IImageTransformer>
class CTransformerTest : public ::testing::Test {
protected:
    explicit CTransformerTest(const wchar_t* transformerName, const wchar_t* paramsName = nullptr)
        : transformerName(transformerName), paramsName(paramsName)
    {
    }

    void SetUp() override
    {
        LoadTessel();
        services = Services();
        if (transformerName != nullptr) {
            transformer = Create<TTransformer>(transformerName);
        }
        if (paramsName != nullptr) {
            params = Create<TParams>(paramsName);
        }
    }

    // The transformer on the image with the fixture's parameter object as it stands.
    LObj::CPtr<Image::IImage> Run(const Image::IImage* image, Image::ICompoundCoordinatesConverter* chain = nullptr) const
    {
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image, params.Ptr(), chain);
        return result;
    }
    // Run as a transform, for ExpectStripInvariant.
    CTransform Runner() const
    {
        return [this](const Image::IImage* source) { return Run(source); };
    }

    LObj::CPtr<Image::IImageServices> services;
    LObj::CPtr<TTransformer> transformer;
    LObj::CPtr<TParams> params;

private:
    const wchar_t* transformerName;
    const wchar_t* paramsName;
};

} // namespace TestSupport
