// One channel of a denoise profile: 5 rows (pyramid levels) by 9 value bands of doubles, 0.0 when new.
#pragma once
#include <vector>
#include "idenoiseprofile.h"

namespace Image {

class CDenoiseProfileChannel : public IDenoiseProfileChannel {
public:
    static constexpr int RowCount = 5;
    static constexpr int ColumnCount = 9;

    CDenoiseProfileChannel();
    int GetRowCount() const override { return RowCount; }
    int GetColumnCount() const override { return ColumnCount; }
    const double* GetRow(int row) const override;
    double* GetRow(int row) override;
    double GetValue(int row, int column) const override;
    void SetValue(int row, int column, double value) override;
    bool IsEmpty() const override;
    void Clear() override;
    void Serialize(LObj::CArchive& archive) override;

private:
    // A row keeps room for at least 9 values; count is the number a store writes.
    struct CRow {
        std::vector<double> Values;
        int Count = ColumnCount;
    };
    const CRow& RowAt(int row) const;
    const double& At(int row, int column) const;

    CRow rows[RowCount];
};

} // namespace Image
