// The bitonal transposer, registered as "Image.BWImageTransposingTransformer": the run lists of the
// source columns are built from the source lines without expanding pixels. Gray and RGB images are
// given back as they are.
#include "bwimagetransposingtransformer.h"
#include <cstring>
#include <vector>
#include "frame/registration.h"
#include "toolset/objectmodel.h"
#include "rle/rleimage.h"

namespace Image {

namespace {

// The source lines one after another in a block, as the run-list transposition reads them.
CRLEImage CopyLinesToBlock(IRLEImageReader* reader, int width, int height)
{
    std::vector<const int16_t*> lines(static_cast<size_t>(height));
    int words = 0;
    for (int y = 0; y < height; ++y) {
        lines[y] = reader->GetLine(y);
        words += RLELineWordCount(lines[y]);
    }
    CRLEImage block(CRLEImageData::Create(words));
    block.GetData()->SetSize(width, height);
    int16_t* out = block.GetLines();
    for (int y = 0; y < height; ++y) {
        const size_t length = 2 * static_cast<size_t>(RLELineWordCount(lines[y]));
        std::memcpy(out, lines[y], length * sizeof(int16_t));
        out += length;
        reader->ReleaseLine(y);
    }
    return block;
}

// Every line of the block into the writer, as it is.
void WriteBlockLines(const CRLEImage& block, IRLEImageWriter* writer)
{
    const int16_t* line = block.GetLines();
    for (int y = 0; y < block.GetHeight(); ++y) {
        const int words = RLELineWordCount(line);
        writer->PutLine(y, line, 2 * words);
        line += 2 * words;
    }
}

} // namespace

void CBWImageTransposingTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("bwimagetransposingtransformer", 25);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const CSize sourceSize(info->GetWidth(), info->GetHeight());
    CSize resultSize;
    GetResultSize(sourceSize, params, resultSize);
    // Also for the images given back unchanged: the caller's chain describes a transposition.
    if (converters != nullptr) {
        const LObj::CPtr<ICoordinatesConverter> converter = CreateCoordinatesConverter(sourceSize, params);
        converters->Append(converter.Ptr());
    }
    if (image->GetColority() != C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<LObj::IObject> attached = info->GetAttachedObject();
    const LObj::CPtr<IImageInfo> resultInfo = services->CreateImageInfo(resultSize.Width, resultSize.Height,
        info->GetVerticalResolution(), info->GetHorizontalResolution(), info->GetMetadata(), attached.Ptr());
    LObj::CPtr<IImage> transposed = services->CreateWritableBWImage(resultInfo.Ptr());
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(image);
    const LObj::CPtr<IRLEImageWriter> writer = GetRLEWriter(transposed.Ptr());
    const CRLEImage source = CopyLinesToBlock(reader.Ptr(), sourceSize.Width, sourceSize.Height);
    CRLEImage columns;
    CRLEImage::Transpose(source, columns);
    WriteBlockLines(columns, writer.Ptr());
    result = transposed;
}

LObj::CPtr<ICoordinatesConverter> CBWImageTransposingTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    CSize resultSize;
    GetResultSize(sourceSize, params, resultSize);
    const auto compound = CreateObject<ICompoundCoordinatesConverter>(L"Image.CompoundCoordinatesConverter");
    const auto creator = CreateObject<ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
    // A left-to-right mirror followed by a quarter turn counter-clockwise is the transposition.
    const LObj::CPtr<ICoordinatesConverter> mirror = creator->CreateMirror(sourceSize, true);
    compound->Append(mirror.Ptr());
    const LObj::CPtr<ICoordinatesConverter> rotation = creator->CreateRotation(sourceSize, resultSize, LObj::rational(-90));
    compound->Append(rotation.Ptr());
    return LObj::CPtr<ICoordinatesConverter>(compound.Ptr());
}

bool CBWImageTransposingTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject* /*params*/,
    CSize& resultSize)
{
    resultSize = CSize(sourceSize.Height, sourceSize.Width);
    return true;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CBWImageTransposingTransformer)
