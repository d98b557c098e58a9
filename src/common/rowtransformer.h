// A transformer of the simple kind: the source geometry kept, every result row made from its source row by
// a row kernel built from the parameters. A new one is its parameter class, its kernel and a registry row:
//   struct CFooKernel {
//       using Params = IFooParams;
//       static constexpr const char* File = "footransformer";
//       static constexpr int MissingImageLine = 25, ColorityLine = 40, RowLine = 52;
//       explicit CFooKernel(const IFooParams* params);
//       void operator()(const CGrayColor* source, CGrayColor* out, int width) const;
//       void operator()(const CRGBColor* source, CRGBColor* out, int width) const;
//   };
//   typedef CRowTransformer<CFooKernel> CFooTransformer;   and the file ends TESSEL_REGISTERED_CLASS(CFooTransformer)
// A kernel that also takes bitonal lines, (const int16_t*, int16_t*, int) giving the line's end, is run on them;
// otherwise a bitonal image comes back as itself.
#pragma once
#include <type_traits>
#include "keepgeometry.h"
#include "lazyimage.h"
#include "rowfetcher.h"

namespace Image {

template <class TKernel> class CRowTransformer : public CKeepGeometry<> {
    static constexpr bool TakesBitonalLines()
    {
        if constexpr (std::is_invocable<const TKernel&, const int16_t*, int16_t*, int>::value) {
            return std::is_same<std::invoke_result_t<const TKernel&, const int16_t*, int16_t*, int>, int16_t*>::value;
        }
        return false;
    }

public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override
    {
        if (image == nullptr) {
            LObj::GenerateInternalError(TKernel::File, TKernel::MissingImageLine);
            return;
        }
        // The kernel checks its parameters before any image is made.
        const TKernel kernel(CheckCast<typename TKernel::Params>(params));
        switch (image->GetColority()) {
        case C_Gray:
            result = LazyImage(new CRowFetcher<CGrayColor, TKernel>(image, kernel));
            break;
        case C_RGB:
            result = LazyImage(new CRowFetcher<CRGBColor, TKernel>(image, kernel));
            break;
        case C_BW:
            if constexpr (TakesBitonalLines()) {
                result = LazyImage(new CRowFetcher<int16_t, TKernel>(image, kernel));
            } else {
                result = const_cast<IImage*>(image);
            }
            break;
        default:
            LObj::GenerateInternalError(TKernel::File, TKernel::ColorityLine);
            return;
        }
        AppendConverter(converters, this, image, params);
    }
};

} // namespace Image
