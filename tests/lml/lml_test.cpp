// The machine-learning stand-in: vectors, the linear softmax model and its archive, the locator, and the cache's
// one load per name under races, nothing cached on failure.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include <lml/test_hooks.h>
#include "support/testarchives.h"
#include "support/testreports.h"

using namespace TestSupport;

namespace {

// Each check runs on small inputs whose results can be worked out by hand. The helpers give one
// model object two faces: MakeModel returns the interface that sets shape, weights and biases, and
// AsModel the one that classifies, while Vector turns plain floats into the sparse input Classify
// takes. The cache and locator tests work on real files, which CTempFolder makes and removes and
// CFolderCache points a cache at. Because the load delay and the load counts reach beyond a single
// cache object, the cache test sets the delay back before it goes on.
LObj::CPtr<LML::ILinearSoftmaxModelSetup> MakeModel(int classes, int features)
{
    LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"LML.LinearSoftmaxModel");
    // The created object comes back as a plain IObject, so a cross-cast finds its setup interface.
    // The new pointer holds a reference of its own, which keeps the model alive once the first
    // pointer goes out of scope.
    LObj::CPtr<LML::ILinearSoftmaxModelSetup> model(dynamic_cast<LML::ILinearSoftmaxModelSetup*>(object.Ptr()));
    model->SetShape(classes, features);
    return model;
}

// Borrows the object without taking a reference, so the result is good only while the setup
// pointer lives.
const LML::IModel* AsModel(const LObj::CPtr<LML::ILinearSoftmaxModelSetup>& setup)
{
    return dynamic_cast<const LML::IModel*>(setup.Ptr());
}

// Fills a dense vector first and lets SparseVector drop the zeros; the size stays that of the
// input, trailing zeros included.
LML::CSparseFloatVector Vector(const std::vector<float>& values)
{
    LML::CFloatVector v(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        v.SetAt(static_cast<int>(i), values[i]);
    }
    return v.SparseVector();
}

// A folder of its own under /tmp, removed with what it holds.
struct CTempFolder {
    std::string Path;
    CTempFolder()
    {
        // A writable array, because mkdtemp replaces the six X's in place.
        char name[] = "/tmp/lmltestXXXXXX";
        Path = mkdtemp(name);
    }
    // Runs also when an ASSERT leaves the test early, and takes directories made inside the folder
    // along with the files.
    ~CTempFolder() { std::system(("rm -rf '" + Path + "'").c_str()); }
    // Mode "wb" empties an existing file, so a second write under the same name replaces the
    // content; the cache test relies on this to turn a bad model into a good one.
    void Write(const std::string& file, const std::string& text) const
    {
        FILE* f = std::fopen((Path + "/" + file).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
};

class CFolderCache : public LML::CModelDataCache {
public:
    explicit CFolderCache(const std::string& folder) : folder(folder) {}
    void AddModelPackages(LML::CModelDataLocator& locator) override
    {
        // Widening char by char is right only for ASCII, which the temporary folder names are.
        locator.AddPackage(LObj::CUnicodeString(std::wstring(folder.begin(), folder.end())));
    }

private:
    std::string folder;
};

} // namespace

TEST(LMLVectors, DenseAndSparse)
{
    // Negative zero compares equal to zero and is dropped with the others, leaving 2.5 at index 1
    // and -1 at index 4.
    const LML::CSparseFloatVector sparse = Vector({ 0.0f, 2.5f, -0.0f, 0.0f, -1.0f });
    EXPECT_EQ(sparse.Size(), 5);
    ASSERT_EQ(sparse.ElementCount(), 2);
    EXPECT_EQ(sparse.GetIndex(0), 1);
    EXPECT_EQ(sparse.GetValue(0), 2.5f);
    EXPECT_EQ(sparse.GetIndex(1), 4);
    EXPECT_EQ(sparse.GetValue(1), -1.0f);
    EXPECT_EQ(LML::CFloatVector().Size(), 0);
    EXPECT_INTERNAL_ERROR(LML::CFloatVector(-1), "lmlvectors", 10);
    LML::CFloatVector v(3);
    EXPECT_INTERNAL_ERROR(v.SetAt(3, 1.0f), "lmlvectors", 28);
    EXPECT_INTERNAL_ERROR(v.GetAt(-1), "lmlvectors", 19);
    // Positions count the stored elements, not the features: 2 is out of range here although the
    // vector's size is 5.
    EXPECT_INTERNAL_ERROR(sparse.GetIndex(2), "lmlvectors", 52);
}

TEST(LMLModel, SoftmaxOfTheLinearScores)
{
    const auto model = MakeModel(2, 4);
    // The weights are still zero, so the input has no effect: the scores are (0, ln 3), their
    // exponentials 1 and 3, and the probabilities 1/4 and 3/4.
    model->SetBias(1, std::log(3.0));
    LML::CClassificationResult result;
    AsModel(model)->Classify(Vector({ 1, 2, 3, 4 }), result);
    EXPECT_EQ(result.PreferredClass, 1);
    ASSERT_EQ(result.Probabilities.Size(), 2);
    EXPECT_NEAR(result.Probabilities[0], 0.25, 1e-15);
    EXPECT_NEAR(result.Probabilities[1], 0.75, 1e-15);
    // z = (0.5 * 2 + 1, ln 3 - 3 * 4): class 0; equal scores give the lower class.
    model->SetWeight(0, 1, 0.5);
    model->SetBias(0, 1.0);
    model->SetWeight(1, 3, -3.0);
    AsModel(model)->Classify(Vector({ 0, 2, 0, 4 }), result);
    const double z0 = 2.0, z1 = std::log(3.0) - 12.0;
    EXPECT_EQ(result.PreferredClass, 0);
    // Both exponentials are divided by exp(z0). With z1 - z0 = ln 3 - 14, about -12.9, the second
    // class gets roughly 2.5e-6.
    EXPECT_NEAR(result.Probabilities[1], std::exp(z1 - z0) / (1 + std::exp(z1 - z0)), 1e-15);
    const auto tie = MakeModel(3, 1);
    AsModel(tie)->Classify(Vector({ 7 }), result);
    EXPECT_EQ(result.PreferredClass, 0);
    EXPECT_EQ(result.Probabilities.Size(), 3);
    EXPECT_INTERNAL_ERROR(AsModel(model)->Classify(Vector({ 1, 2, 3 }), result), "lmllinearsoftmaxmodel", 33);
    // Each pair has one value just outside the limits; the largest allowed are 16 classes and
    // 65536 features.
    for (const auto& shape : { std::make_pair(0, 4), std::make_pair(17, 4), std::make_pair(2, 0), std::make_pair(2, 65537) }) {
        EXPECT_INTERNAL_ERROR(model->SetShape(shape.first, shape.second), "lmllinearsoftmaxmodel", 62);
    }
    // A refused SetShape must leave the old shape in place.
    EXPECT_EQ(AsModel(model)->GetClassCount(), 2);
    EXPECT_EQ(AsModel(model)->GetFeatureCount(), 4);
    EXPECT_INTERNAL_ERROR(model->SetWeight(2, 0, 1), "lmllinearsoftmaxmodel", 74);
    EXPECT_INTERNAL_ERROR(model->SetBias(-1, 1), "lmllinearsoftmaxmodel", 83);
}

TEST(LMLModel, ArchiveRoundTripAndBadStreams)
{
    const auto model = MakeModel(2, 3);
    model->SetWeight(1, 2, -0.125);
    model->SetBias(0, 2.0);
    const std::vector<uint8_t> bytes = StoreObject(model.Ptr());
    const LObj::CPtr<LObj::IObject> loaded = LoadObject(bytes);
    // Borrowed from the loaded pointer, which has to outlive it.
    const auto* copy = dynamic_cast<const LML::IModel*>(loaded.Ptr());
    ASSERT_NE(copy, nullptr);
    LML::CClassificationResult a, b;
    AsModel(model)->Classify(Vector({ 1, 1, 3 }), a);
    copy->Classify(Vector({ 1, 1, 3 }), b);
    // Compared exactly, without a tolerance: storing must not change a weight or bias by even one
    // bit.
    EXPECT_EQ(a.Probabilities[0], b.Probabilities[0]);
    EXPECT_EQ(copy->GetFeatureCount(), 3);
    // Cut short anywhere, or a shape beyond the limits (K = 17, F = 2^20): ERR_BAD_ARCHIVE.
    for (size_t cut : { bytes.size() - 1, bytes.size() - 9, bytes.size() - 48 }) {
        EXPECT_CHECK_ERROR(LoadObject(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))), L"ERR_BAD_ARCHIVE");
    }
    // The streams below hold only the object's own content, with no class name before it: a zero
    // byte, then the class count and the feature count as four little-endian bytes each.
    const LObj::CPtr<LObj::IObject> target = LObj::DoCreateObject(L"LML.LinearSoftmaxModel");
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), { 0, 17, 0, 0, 0, 3, 0, 0, 0 }), L"ERR_BAD_ARCHIVE");
    // The feature count bytes 0, 0, 16, 0 read as 0x100000, which is 2^20.
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), { 0, 2, 0, 0, 0, 0, 0, 16, 0 }), L"ERR_BAD_ARCHIVE");
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), { 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0 }), L"ERR_BAD_ARCHIVE");
    // A shape within the limits but longer than the stream is refused before its weights are allocated.
    EXPECT_CHECK_ERROR(DeserializeBytes(target.Ptr(), { 0, 16, 0, 0, 0, 0, 0, 1, 0 }), L"ERR_BAD_ARCHIVE");
}

TEST(LMLCache, OneLoadPerNameAndNothingCachedOnFailure)
{
    const CTempFolder folder;
    CFolderCache cache(folder.Path);
    // Atomic because the loader runs on whichever thread asks the cache first.
    std::atomic<int> loads { 0 };
    // Creates a model only when the file starts with 'm'. For other content it leaves the object
    // null, which stands for a load that fails without throwing.
    const LML::CModelDataCache::TLoader loader = [&loads](LObj::CBaseFile& file, LObj::CPtr<LObj::IObject>& object) {
        ++loads;
        char byte = 0;
        if (file.Read(&byte, 1) == 1 && byte == 'm') {
            object = LObj::DoCreateObject(L"LML.LinearSoftmaxModel");
        }
    };
    LObj::CPtr<LObj::IObject> object;
    // Nothing found: null, nothing cached, so the file is found once it is there.
    cache.getData(L"model.imodel", 1, loader, object);
    EXPECT_EQ(object, nullptr);
    // The loader is not called at all when no file is found.
    EXPECT_EQ(loads.load(), 0);
    folder.Write("model.imodel", "x");
    cache.getData(L"model.imodel", 1, loader, object);
    EXPECT_EQ(object, nullptr);
    // This time the file was found and the loader ran, but its null result is not kept, so the
    // later call can load again.
    EXPECT_EQ(loads.load(), 1);
    folder.Write("model.imodel", "m");
    // Eight first callers at once: one load, one object.
    LML::Test::SetLoadDelayMilliseconds(50);
    // Sized before the threads start, as each thread writes into its own element and a growing
    // vector would move them.
    std::vector<LObj::CPtr<LObj::IObject>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&] { cache.getData(L"model.imodel", 1, loader, result); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    LML::Test::SetLoadDelayMilliseconds(0);
    // One load for the "x" content and one shared by the eight threads.
    EXPECT_EQ(loads.load(), 2);
    // Checked first, since eight null results would also be equal to each other.
    ASSERT_NE(results[0], nullptr);
    for (const auto& result : results) {
        EXPECT_EQ(result.Ptr(), results[0].Ptr());
    }
    EXPECT_EQ(LML::Test::GetLoadCount(cache, L"model.imodel"), 2);
    EXPECT_EQ(LML::Test::GetLoadCount(L"model.imodel"), 2); // summed over the process's caches: this one alone
    // Mode 0 loads without keeping; another mode is refused; a throwing loader caches nothing.
    LObj::CPtr<LObj::IObject> fresh;
    cache.getData(L"other.imodel", 0, loader, fresh);
    folder.Write("other.imodel", "m");
    cache.getData(L"other.imodel", 0, loader, fresh);
    LObj::CPtr<LObj::IObject> again;
    cache.getData(L"other.imodel", 0, loader, again);
    // Both pointers are still held, so two loads cannot end up at the same address by reuse.
    EXPECT_NE(fresh.Ptr(), again.Ptr());
    EXPECT_INTERNAL_ERROR(cache.getData(L"other.imodel", 2, loader, again), "lmlmodeldatacache", 95);
    const LML::CModelDataCache::TLoader failing = [](LObj::CBaseFile&, LObj::CPtr<LObj::IObject>&) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, L"x", L"", L"");
    };
    folder.Write("bad.imodel", "m");
    EXPECT_CHECK_ERROR(cache.getData(L"bad.imodel", 1, failing, again), L"ERR_BAD_ARCHIVE");
    cache.getData(L"bad.imodel", 1, loader, again);
    EXPECT_NE(again, nullptr);
    // Cleared: the next call loads again.
    LML::Test::ClearAllCaches();
    cache.getData(L"model.imodel", 1, loader, object);
    // The results still hold the old object, so a different address proves a new load.
    EXPECT_NE(object.Ptr(), results[0].Ptr());
}

TEST(LMLLocator, FirstFolderHoldingARegularFile)
{
    const CTempFolder first, second;
    second.Write("a.imodel", "1");
    first.Write("b.imodel", "1");
    // A directory with the wanted name in the folder searched first: the locator has to pass over
    // it and go on to the second folder.
    mkdir((first.Path + "/a.imodel").c_str(), 0700);
    LML::CModelDataLocator locator;
    locator.AddPackage(LObj::CUnicodeString(std::wstring(first.Path.begin(), first.Path.end())));
    // A folder given with a trailing slash must not lead to a double slash in the path found.
    locator.AddPackage(LObj::CUnicodeString(std::wstring(second.Path.begin(), second.Path.end()) + L"/"));
    LObj::CUnicodeString path;
    ASSERT_TRUE(locator.FindFile(L"a.imodel", path));
    EXPECT_EQ(path.ToUtf8(), second.Path + "/a.imodel");
    ASSERT_TRUE(locator.FindFile(L"b.imodel", path));
    EXPECT_EQ(path.ToUtf8(), first.Path + "/b.imodel");
    EXPECT_FALSE(locator.FindFile(L"c.imodel", path));
}
