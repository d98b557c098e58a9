// The lazy conversion fetchers between the three colorities, one per pair, and the row routines they
// share. Gray is ink density (0 white), RGB bytes are B, G, R, a bitonal run is black.
#pragma once
#include <cstdint>
#include "toolset/simpletransformationbase.h"

namespace Image {

// Row routines. Ink of RGB pixels: 255 - ((3735 B + 19235 G + 9798 R + 16384) >> 15).
void ConvertRGBRowToInk(const CRGBColor* source, CGrayColor* out, int width);
// The runs of the pixels whose ink is at least the threshold, ended by the terminator; returns the
// position behind it. The vector road gives the very runs of the plain scan.
int16_t* EncodeInkRow(const CGrayColor* ink, int16_t* out, int width, uint8_t threshold);
int16_t* EncodeInkRowScalar(const CGrayColor* ink, int16_t* out, int width, uint8_t threshold);

// The common base: the fetcher base's fields and construction, with its own report of a missing source.
class CConvertFormatImplBase : public CSimpleTransformationBase {
public:
    explicit CConvertFormatImplBase(const IImage* source);
};

class CConvertRGBToGrayImpl : public IGrayImageFetcher, public CConvertFormatImplBase {
public:
    explicit CConvertRGBToGrayImpl(const IImage* source);
    void Fetch(int row, IGrayImageWriter* writer) override;
};

class CConvertRGBToRLEImpl : public IRLEImageFetcher, public CConvertFormatImplBase {
public:
    explicit CConvertRGBToRLEImpl(const IImage* source);
    void SetThreshold(uint8_t value) { threshold = value; }
    void Fetch(int row, IRLEImageWriter* writer) override;

private:
    uint8_t threshold = 128;
};

class CConvertGrayToRGBImpl : public IRGBImageFetcher, public CConvertFormatImplBase {
public:
    explicit CConvertGrayToRGBImpl(const IImage* source);
    void Fetch(int row, IRGBImageWriter* writer) override;
};

class CConvertGrayToRLEImpl : public IRLEImageFetcher, public CConvertFormatImplBase {
public:
    explicit CConvertGrayToRLEImpl(const IImage* source);
    void SetThreshold(uint8_t value) { threshold = value; }
    void Fetch(int row, IRLEImageWriter* writer) override;

private:
    uint8_t threshold = 128;
};

class CConvertRLEToRGBImpl : public IRGBImageFetcher, public CConvertFormatImplBase {
public:
    explicit CConvertRLEToRGBImpl(const IImage* source);
    void Fetch(int row, IRGBImageWriter* writer) override;
};

class CConvertRLEToGrayImpl : public IGrayImageFetcher, public CConvertFormatImplBase {
public:
    explicit CConvertRLEToGrayImpl(const IImage* source);
    void Fetch(int row, IGrayImageWriter* writer) override;
};

} // namespace Image
