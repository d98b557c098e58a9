// "Image.BinarizationParams": method 0 fixed threshold or 1 global Otsu, the threshold (black where
// ink >= threshold), and a clean-up level that is stored only.
#pragma once
#include <gesso/transformer.h>

namespace Gesso {

class CBinarizationParams final : public Image::IBinarizationParams {
public:
    int GetMethod() const override { return method; }
    void SetMethod(int value) override;
    int GetThreshold() const override { return threshold; }
    void SetThreshold(int value) override;
    int GetCleanupLevel() const override { return cleanup; }
    void SetCleanupLevel(int level) override { cleanup = level; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int method = 0;
    int threshold = 128;
    int cleanup = 0;
};

} // namespace Gesso
