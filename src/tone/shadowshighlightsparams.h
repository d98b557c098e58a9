// Parameters of shadows/highlights: radii 60, tone widths 100, amounts 40, stored unchecked.
#pragma once
#include <cstdint>
#include "ishadowshighlightsparams.h"

namespace Image {

// Keeps one radius, tone width and amount for the shadows and another set for the highlights, each
// behind a getter and a setter, and moves the six through an archive in Serialize.
class CShadowsHighlightsParams : public IShadowsHighlightsParams {
public:
    int GetShadowsRadius() const override { return shadowsRadius; }
    void SetShadowsRadius(int value) override { shadowsRadius = value; }
    int GetShadowsToneWidth() const override { return shadowsToneWidth; }
    void SetShadowsToneWidth(int value) override { shadowsToneWidth = value; }
    int GetShadowsAmount() const override { return shadowsAmount; }
    void SetShadowsAmount(int value) override { shadowsAmount = value; }
    int GetHighlightsRadius() const override { return highlightsRadius; }
    void SetHighlightsRadius(int value) override { highlightsRadius = value; }
    int GetHighlightsToneWidth() const override { return highlightsToneWidth; }
    void SetHighlightsToneWidth(int value) override { highlightsToneWidth = value; }
    int GetHighlightsAmount() const override { return highlightsAmount; }
    void SetHighlightsAmount(int value) override { highlightsAmount = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    // Fixed 32-bit types matter here, as Serialize handles these fields as raw integers.
    int32_t shadowsRadius = 60;
    int32_t shadowsToneWidth = 100;
    // Multiplies the shadow weight before a shift right by 16: weight 1000, amount 40 and a pixel
    // of 155 give (1000 * 40 * 100) >> 16 = 61 levels less ink.
    int32_t shadowsAmount = 40;
    int32_t highlightsRadius = 60;
    int32_t highlightsToneWidth = 100;
    int32_t highlightsAmount = 40;
};

} // namespace Image
