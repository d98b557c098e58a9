// A denoise profile channel, registered as "Image.DenoiseProfileChannel".
#include "denoiseprofilechannel.h"
#include <algorithm>
#include "frame/registration.h"

namespace Image {

namespace {

// Values are loaded a slice at a time, so that a count the archive cannot hold fails at its end before
// its room is made.
constexpr int loadSlice = 512;

} // namespace

// Holds a small grid of doubles and guards access to it. Reads and writes by cell go through At,
// which checks the column after RowAt has checked the row, while GetRow checks the row alone and
// leaves the column range to the caller. Each row carries its own count, which Serialize stores
// and restores.
CDenoiseProfileChannel::CDenoiseProfileChannel()
{
    for (CRow& row : rows) {
        row.Values.assign(ColumnCount, 0.0);
    }
}

const CDenoiseProfileChannel::CRow& CDenoiseProfileChannel::RowAt(int row) const
{
    if (row < 0 || row >= RowCount) {
        LObj::GenerateInternalError("denoiseprofilechannel", 30);
    }
    return rows[row];
}

const double& CDenoiseProfileChannel::At(int row, int column) const
{
    const CRow& values = RowAt(row);
    // Checked against the real size, since a loaded row can be longer than nine values.
    if (column < 0 || column >= static_cast<int>(values.Values.size())) {
        LObj::GenerateInternalError("denoiseprofilechannel", 31);
    }
    return values.Values[column];
}

const double* CDenoiseProfileChannel::GetRow(int row) const
{
    return RowAt(row).Values.data();
}

double* CDenoiseProfileChannel::GetRow(int row)
{
    // The cast is sound because this overload runs on a non-const object. The pointer holds until
    // a load enlarges the row.
    return const_cast<double*>(RowAt(row).Values.data());
}

double CDenoiseProfileChannel::GetValue(int row, int column) const
{
    return At(row, column);
}

void CDenoiseProfileChannel::SetValue(int row, int column, double value)
{
    const_cast<double&>(At(row, column)) = value;
}

bool CDenoiseProfileChannel::IsEmpty() const
{
    for (const CRow& row : rows) {
        for (int column = 0; column < ColumnCount; ++column) {
            const double v = row.Values[column];
            // NaN fails both comparisons and so counts as empty, like 0.0.
            if (v > 0.0 || v < 0.0) {
                return false;
            }
        }
    }
    return true;
}

void CDenoiseProfileChannel::Clear()
{
    for (CRow& row : rows) {
        std::fill(row.Values.begin(), row.Values.begin() + ColumnCount, 0.0);
    }
}

void CDenoiseProfileChannel::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    for (CRow& row : rows) {
        if (archive.IsStoring()) {
            archive << static_cast<int32_t>(row.Count);
            archive.Write(row.Values.data(), static_cast<int>(sizeof(double)) * row.Count);
            continue;
        }
        int32_t count = 0;
        archive >> count;
        if (count < 0) {
            LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
        }
        std::vector<double> loaded;
        // A count of 1200 is read as 512, 512 and 176 values.
        for (int done = 0; done < count;) {
            const int slice = std::min(loadSlice, count - done);
            loaded.resize(done + slice);
            archive.Read(loaded.data() + done, static_cast<int>(sizeof(double)) * slice);
            done += slice;
        }
        // Rows grow but never shrink, so the loops over nine columns in IsEmpty and Clear stay in
        // range after a short row is loaded.
        if (row.Values.size() < loaded.size()) {
            row.Values.resize(loaded.size(), 0.0);
        }
        std::copy(loaded.begin(), loaded.end(), row.Values.begin());
        row.Count = count;
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDenoiseProfileChannel)
