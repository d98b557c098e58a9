// "LML.LinearSoftmaxModel": z = b + W v in double, softmax by the largest z; archived as K, F, the weights class
// by class and the biases, the shape checked against its limits before anything is allocated.
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <loamobj/errors.h>
#include <loamobj/factory.h>
#include "lml/lml.h"

namespace LML {

namespace {

// Scores a sparse feature vector against a dense weight matrix, one row per class, and turns the
// scores into probabilities. A model gets its numbers either from SetShape followed by SetWeight
// and SetBias, or from a loading archive. SetShape has to come first, because it sizes both arrays
// and sets them to zero. Both routes apply the same shape limits, and the row offsets in Classify
// rely on the arrays matching that shape. A static object registers the creation function, so the
// factory can build an empty model by name.
const int kMaxClasses = 16;
const int kMaxFeatures = 65536;

bool ValidShape(int32_t classes, int32_t features)
{
    return classes >= 1 && classes <= kMaxClasses && features >= 1 && features <= kMaxFeatures;
}

class CLinearSoftmaxModel final : public IModel, public ILinearSoftmaxModelSetup {
public:
    int GetClassCount() const override { return classes; }
    int GetFeatureCount() const override { return features; }

    void Classify(const CSparseFloatVector& vector, CClassificationResult& result) const override
    {
        // The sizes must agree, since the vector's indexes are used directly as offsets into a row
        // of weights.
        if (vector.Size() != features) {
            LObj::GenerateInternalError("lmllinearsoftmaxmodel", 33);
            return;
        }
        // The scores start as a copy of the biases, so the loops only have to add the products.
        std::vector<double> z(biases);
        for (int k = 0; k < classes; ++k) {
            // Row k starts at k * features: with 100 features, class 2 starts at weight 200.
            const double* w = &weights[static_cast<size_t>(k) * static_cast<size_t>(features)];
            for (int i = 0; i < vector.ElementCount(); ++i) {
                z[static_cast<size_t>(k)] += w[vector.GetIndex(i)] * static_cast<double>(vector.GetValue(i));
            }
        }
        int best = 0;
        for (int k = 1; k < classes; ++k) {
            // The strict comparison keeps the lower class on a tie: scores 1, 3, 3 give class 1.
            best = z[static_cast<size_t>(k)] > z[static_cast<size_t>(best)] ? k : best;
        }
        const double largest = z[static_cast<size_t>(best)];
        double sum = 0;
        for (double& v : z) {
            // With the largest score subtracted, no exponent is above 0, so exp cannot overflow
            // and the sum is at least 1. Scores 1000 and 999 become 1 and about 0.368, which gives
            // probabilities of about 0.731 and 0.269.
            v = std::exp(v - largest);
            sum += v;
        }
        result.PreferredClass = best;
        // Add appends, so probabilities left from an earlier call have to go first.
        result.Probabilities.DeleteAt(0, result.Probabilities.Size());
        for (double v : z) {
            result.Probabilities.Add(v / sum);
        }
    }

    void SetShape(int classCount, int featureCount) override
    {
        if (!ValidShape(classCount, featureCount)) {
            LObj::GenerateInternalError("lmllinearsoftmaxmodel", 62);
            return;
        }
        classes = classCount;
        features = featureCount;
        // A second call also discards the weights and biases set before it.
        weights.assign(static_cast<size_t>(classes) * static_cast<size_t>(features), 0.0);
        biases.assign(static_cast<size_t>(classes), 0.0);
    }

    void SetWeight(int k, int f, double weight) override
    {
        if (k < 0 || k >= classes || f < 0 || f >= features) {
            LObj::GenerateInternalError("lmllinearsoftmaxmodel", 74);
            return;
        }
        weights[static_cast<size_t>(k) * static_cast<size_t>(features) + static_cast<size_t>(f)] = weight;
    }

    void SetBias(int k, double bias) override
    {
        if (k < 0 || k >= classes) {
            LObj::GenerateInternalError("lmllinearsoftmaxmodel", 83);
            return;
        }
        biases[static_cast<size_t>(k)] = bias;
    }

    void Serialize(LObj::CArchive& archive) override
    {
        // The version comes before the shape in both directions; the order of the writes must stay
        // that of the reads below.
        archive.SerializeVersion(0);
        if (archive.IsStoring()) {
            archive.Write(&classes, 4);
            archive.Write(&features, 4);
            archive.Write(weights.data(), static_cast<int>(weights.size() * sizeof(double)));
            archive.Write(biases.data(), static_cast<int>(biases.size() * sizeof(double)));
            return;
        }
        int32_t k = 0;
        int32_t f = 0;
        archive.Read(&k, 4);
        archive.Read(&f, 4);
        // The shape's limits bound what is allocated (8 MiB at most), and the stream must hold it all.
        if (!ValidShape(k, f) || archive.RemainingBytes() < (int64_t{ k } * f + k) * int64_t{ sizeof(double) }) {
            LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
            return;
        }
        // The arrays are read into locals and swapped in only after both reads, so a read that
        // throws leaves the model as it was.
        std::vector<double> w(static_cast<size_t>(k) * static_cast<size_t>(f));
        std::vector<double> b(static_cast<size_t>(k));
        archive.Read(w.data(), static_cast<int>(w.size() * sizeof(double)));
        archive.Read(b.data(), static_cast<int>(b.size() * sizeof(double)));
        classes = k;
        features = f;
        weights.swap(w);
        biases.swap(b);
    }

private:
    int32_t classes = 0;
    int32_t features = 0;
    std::vector<double> weights;
    std::vector<double> biases;
};

LObj::CPtr<LObj::IObject> Create()
{
    return LObj::CPtr<LObj::IObject>(static_cast<IModel*>(new CLinearSoftmaxModel));
}

// Registered while the library is loaded.
struct CRegistration {
    CRegistration() { LObj::RegisterCreateObjectFunction(Create, typeid(CLinearSoftmaxModel), L"LML.LinearSoftmaxModel"); }
    ~CRegistration() { LObj::UnregisterCreateObjectFunction(typeid(CLinearSoftmaxModel)); }
} registration;

} // namespace

} // namespace LML
