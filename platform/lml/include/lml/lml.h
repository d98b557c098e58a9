// The machine-learning stand-in: float vectors dense and sparse, classification results, the model interface
// with its linear softmax setup, and the model data cache with its package locator.
#pragma once
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>
#include <loamobj/archive.h>
#include <loamobj/array.h>
#include <loamobj/object.h>
#include <loamobj/unicodestring.h>

#define LML_API __attribute__((visibility("default")))

namespace LML {

class LML_API CSparseFloatVector {
public:
    int Size() const { return size; }
    int ElementCount() const { return static_cast<int>(indexes.size()); }
    int GetIndex(int i) const;
    float GetValue(int i) const;

private:
    friend class CFloatVector;
    int size = 0;
    std::vector<int> indexes;
    std::vector<float> values;
};

class LML_API CFloatVector {
public:
    CFloatVector() = default;
    // A negative length is an internal error.
    explicit CFloatVector(int length);
    int Size() const { return static_cast<int>(values.size()); }
    float GetAt(int index) const;
    void SetAt(int index, float value);
    float operator[](int index) const { return GetAt(index); }
    // The non-zero elements (-0.0 dropped) in ascending index order.
    CSparseFloatVector SparseVector() const;

private:
    std::vector<float> values;
};

struct LML_API CClassificationResult {
    int PreferredClass = -1;
    LObj::CArray<double> Probabilities;
};

class LML_API IModel : public virtual LObj::IObject {
public:
    virtual int GetClassCount() const = 0;
    virtual int GetFeatureCount() const = 0;
    // Replaces both fields; only reads the model, so many threads may call it at once.
    virtual void Classify(const CSparseFloatVector& features, CClassificationResult& result) const = 0;
};

// The setup of "LML.LinearSoftmaxModel".
class LML_API ILinearSoftmaxModelSetup : public virtual LObj::IObject {
public:
    // 1 <= classes <= 16 and 1 <= features <= 65536, else an internal error; weights and biases become 0.
    virtual void SetShape(int classes, int features) = 0;
    virtual void SetWeight(int k, int f, double weight) = 0;
    virtual void SetBias(int k, double bias) = 0;
};

class LML_API CModelDataLocator {
public:
    void AddPackage(const LObj::CUnicodeString& folder);
    // The first folder, in the order added, holding a readable regular file of the name.
    bool FindFile(const LObj::CUnicodeString& fileName, LObj::CUnicodeString& path) const;

private:
    std::vector<LObj::CUnicodeString> folders;
};

class LML_API CModelDataCache {
public:
    typedef std::function<void(LObj::CBaseFile& file, LObj::CPtr<LObj::IObject>& object)> TLoader;

    CModelDataCache();
    virtual ~CModelDataCache();
    CModelDataCache(const CModelDataCache&) = delete;
    CModelDataCache& operator=(const CModelDataCache&) = delete;

    virtual void AddModelPackages(CModelDataLocator& locator);
    // Opens the path for reading (a failure leaves object null), runs the loader, closes the file.
    virtual void DataLoad(const LObj::CUnicodeString& path, const TLoader& loader, LObj::CPtr<LObj::IObject>& object);

    // The cached object of the name, else one load of the file found for it (mode 1 keeps it, 0 does not;
    // another mode is an internal error). Nothing found or a failed load caches nothing.
    void getData(const LObj::CUnicodeString& name, int mode, const TLoader& loader, LObj::CPtr<LObj::IObject>& object);

private:
    friend struct CCacheAccess;
    std::mutex mutex;
    std::condition_variable loaded;
    std::map<LObj::CUnicodeString, LObj::CPtr<LObj::IObject>> objects;
    std::set<LObj::CUnicodeString> loading;
    std::map<LObj::CUnicodeString, int> loadCounts;
};

} // namespace LML
