// The fetcher of a row kernel: every result row made from the source row of the same place alone, in
// strips of the colority's usual height. It is the whole fetcher of a transformer of the simple kind.
#pragma once
#include "toolset/simpletransformationbase.h"

namespace Image {

// TKernel: kernel(source row, result row, width) for rows of TColor (a bitonal kernel returns the end of
// its line); TKernel::File and TKernel::RowLine: the internal error of a row outside the image.
template <class TColor, class TKernel>
class CRowFetcher : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    explicit CRowFetcher(const IImage* image, const TKernel& kernel = TKernel()) : CSimpleTransformationBase(image), kernel(kernel)
    {
        rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
    }

    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override
    {
        FetchStrip(row, writer, TKernel::File, TKernel::RowLine,
            [this](const TColor* source, TColor* out, int) { return kernel(source, out, width); });
    }

private:
    const TKernel kernel;
};

} // namespace Image
