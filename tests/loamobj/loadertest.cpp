// The module loader against the tiny test modules: order of events, failed loads and real unloads.
#include <dlfcn.h>
#include <elf.h>
#include <stdlib.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include <loamobj/test_hooks.h>

namespace {

// Gives the folder of the running program with its trailing slash, so the test modules are found
// beside it whatever the current folder is. The path has its links resolved, which lets tests
// compare it as text with the path the framework reports.
std::string BinFolder()
{
    char* exe = realpath("/proc/self/exe", nullptr);
    std::string path(exe);
    free(exe);
    return path.substr(0, path.rfind('/') + 1);
}

const std::string ModulePath = BinFolder() + "libloader_test_module.so";
const std::string CompanionPath = BinFolder() + "libloadertestcompanion.so";
const std::string OrphanPath = BinFolder() + "libloader_test_orphan.so";

// Returns the events gathered since the last call and empties the setting, so each expectation
// covers just the steps before it. Every event ends with a semicolon: "a;b;" gives a and b, and a
// tail without one is dropped. The text is kept in the framework's settings, so it can still be
// read after the modules are gone.
std::vector<std::string> TakeEvents()
{
    bool found = false;
    const std::string text = LObj::Test::GetSettingText(L"LoaderTest", L"Events", found).ToUtf8();
    LObj::Test::ClearSetting(L"LoaderTest", L"Events");
    std::vector<std::string> events;
    size_t start = 0;
    for (size_t end = text.find(';'); end != std::string::npos; end = text.find(';', start)) {
        events.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return events;
}

// dlclose really unloaded the library when the process no longer has it.
bool InProcess(const std::string& path)
{
    // RTLD_NOLOAD finds a library that is already in the process and never brings one in, so
    // asking does not change the answer.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        // A successful dlopen adds a reference even with RTLD_NOLOAD. Without this close the check
        // itself would keep the library loaded, and later unload tests would fail.
        dlclose(handle);
    }
    return handle != nullptr;
}

// Looks for one report among possibly several; tests that need the exact number check the size
// themselves.
bool HasInternalError(const std::vector<LObj::Test::CReport>& reports, const char* file, int line)
{
    for (const auto& report : reports) {
        if (report.Kind == LObj::Test::CReport::K_InternalError && report.File == file && report.Line == line) {
            return true;
        }
    }
    return false;
}

// These four lists are the exact event order the tests demand, so a change in the modules'
// registrations or in the loader's steps has to be matched here.
const std::vector<std::string> CompanionLoadEvents = {
    "companion hook attach", "register LoaderTest.Companion", "companion entry attach"};
const std::vector<std::string> ModuleLoadEvents = {"module hook attach", "register LoaderTest.Alpha",
    "register LoaderTest.Beta", "module resource add", "module version check", "module entry attach"};
// The load order backwards, so Beta is withdrawn before Alpha. The version check has no
// counterpart.
const std::vector<std::string> ModuleUnloadEvents = {"module entry detach", "module resource remove",
    "withdraw LoaderTest.Beta", "withdraw LoaderTest.Alpha", "module hook detach"};
const std::vector<std::string> CompanionUnloadEvents = {
    "companion entry detach", "withdraw LoaderTest.Companion", "companion hook detach"};

// Appends the lists in the order given: the companion's three load events and the module's six
// make nine.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Asks three sources: the framework's table of names, the process itself and the loader's own
// list. The paths are those beside the program, so a test that loads a copy has to check the
// copy's path on its own.
void ExpectNothingOfTheModules()
{
    EXPECT_FALSE(LObj::Test::IsRegistered(L"LoaderTest.Alpha"));
    EXPECT_FALSE(LObj::Test::IsRegistered(L"LoaderTest.Beta"));
    EXPECT_FALSE(LObj::Test::IsRegistered(L"LoaderTest.Companion"));
    EXPECT_FALSE(InProcess(ModulePath));
    EXPECT_FALSE(InProcess(CompanionPath));
    EXPECT_FALSE(LObj::Test::IsLoaded(LObj::CUnicodeString::FromUtf8(ModulePath)));
    EXPECT_FALSE(LObj::Test::IsLoaded(LObj::CUnicodeString::FromUtf8(CompanionPath)));
}

// A scratch folder with copies of the test modules, for loads from other files.
class CScratchFolder {
public:
    CScratchFolder()
    {
        char name[] = "/tmp/loamobj-loader-XXXXXX";
        // mkdtemp fills in the name and returns it; the slash lets file names be appended
        // directly.
        folder = std::string(mkdtemp(name)) + "/";
    }
    ~CScratchFolder()
    {
        // rmdir removes only an empty folder, so the copies have to go first.
        for (const std::string& file : files) {
            unlink(file.c_str());
        }
        rmdir(folder.c_str());
    }
    // Keeps the file name, because a companion is looked up by its name beside the module. Both
    // streams close on return, so the copy is complete before a test loads it.
    std::string Copy(const std::string& source)
    {
        const std::string target = folder + source.substr(source.rfind('/') + 1);
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(target, std::ios::binary);
        out << in.rdbuf();
        files.push_back(target);
        return target;
    }

private:
    std::string folder;
    std::vector<std::string> files;
};

// Overwrites the ".loam_profile" section of an ELF file with text, padded with zeros.
bool WriteProfile(const std::string& path, const std::string& text)
{
    // Opening for both reading and writing keeps the contents; output alone would truncate the
    // file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Elf64_Ehdr header;
    // Copied out rather than cast, since the byte buffer promises no alignment for the ELF
    // structures.
    std::memcpy(&header, bytes.data(), sizeof(header));
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, sizeof(Elf64_Shdr) * sections.size());
    // Section names are offsets into a string table that is a section itself; the header gives its
    // index.
    const char* names = bytes.data() + sections[header.e_shstrndx].sh_offset;
    for (const Elf64_Shdr& section : sections) {
        // The section cannot grow without moving what follows it, so a text that is too long is
        // not written and the function returns false.
        if (std::strcmp(names + section.sh_name, ".loam_profile") == 0 && text.size() <= section.sh_size) {
            std::string padded = text;
            // The zeros wipe what is left of a longer profile, which matters because tests write
            // several profiles into the same copy.
            padded.resize(section.sh_size, '\0');
            file.seekp(static_cast<std::streamoff>(section.sh_offset));
            file.write(padded.data(), static_cast<std::streamsize>(padded.size()));
            return static_cast<bool>(file);
        }
    }
    return false;
}

class LoaderTest : public ::testing::Test {
protected:
    // Throws away events left over from an earlier test, so the first TakeEvents of a test sees
    // its own.
    void SetUp() override { TakeEvents(); }
    // Runs even when an ASSERT has ended the test early, so a version override does not reach the
    // next test.
    void TearDown() override { LObj::Test::ResetLoamObjectsVersion(); }
};

TEST_F(LoaderTest, LoadRunsCompanionThenHookStaticsEntryAndUnloadRunsTheReverse)
{
    const HINSTANCE module = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath));
    ASSERT_NE(module, nullptr);
    // The companion is completely attached before the module's own hook runs.
    EXPECT_EQ(TakeEvents(), Join({CompanionLoadEvents, ModuleLoadEvents}));
    EXPECT_TRUE(LObj::Test::GetLastLoadReports().empty());
    EXPECT_TRUE(LObj::Test::IsModuleRegistered(module));
    EXPECT_TRUE(LObj::Test::IsResourceModuleRegistered(module));
    EXPECT_TRUE(LObj::Test::IsLoaded(LObj::CUnicodeString::FromUtf8(CompanionPath)));
    EXPECT_EQ(LObj::FileSystem::GetModuleFileNameW(module).ToUtf8(), ModulePath);
    const std::vector<LObj::CUnicodeString> names = LObj::Test::GetRegisteredNames();
    const std::vector<LObj::CUnicodeString> expected = {L"LoaderTest.Companion", L"LoaderTest.Alpha", L"LoaderTest.Beta"};
    // Only the last three names are compared, as others may have been registered earlier in the
    // process. They stand in order of registration, the companion's first.
    EXPECT_EQ(std::vector<LObj::CUnicodeString>(names.end() - 3, names.end()), expected);
    {
        // The inner block releases the object before the unload. Its code lives in the module, so
        // a pointer kept longer would end up calling into a library that is gone.
        LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"LoaderTest.Alpha");
        ASSERT_FALSE(object.IsNull());
        EXPECT_EQ(object->RefCount(), 1);
        LObj::CUnicodeString name;
        EXPECT_TRUE(LObj::GetRegisteredName(object.Ptr(), name));
        EXPECT_EQ(name, L"LoaderTest.Alpha");
    }

    LObj::UnloadModule(module);
    // The module goes completely before its companion, the mirror of the load.
    EXPECT_EQ(TakeEvents(), Join({ModuleUnloadEvents, CompanionUnloadEvents}));
    EXPECT_TRUE(LObj::Test::GetLastLoadReports().empty());
    EXPECT_FALSE(LObj::Test::IsModuleRegistered(module));
    EXPECT_FALSE(LObj::Test::IsResourceModuleRegistered(module));
    ExpectNothingOfTheModules();
}

TEST_F(LoaderTest, AnotherFrameworkVersionFailsTheLoadAndLeavesNothing)
{
    // The second pass also shows that the first failure left nothing behind that would disturb
    // another load.
    for (int version : {12013, 12015}) {
        SCOPED_TRACE(version);
        LObj::Test::OverrideLoamObjectsVersion(version);
        EXPECT_EQ(LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath)), nullptr);
        // The failed entry is answered by the whole unload at once, the companion's too.
        EXPECT_EQ(TakeEvents(), Join({CompanionLoadEvents, ModuleLoadEvents, ModuleUnloadEvents, CompanionUnloadEvents}));
        const auto reports = LObj::Test::GetLastLoadReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(HasInternalError(reports, "loamobjstatic", 189));
        ExpectNothingOfTheModules();
    }
    // Reports raised on the test's thread throw again once the load is over.
    EXPECT_THROW(LObj::GenerateInternalError("loadertest", 1), LObj::CInternalError);

    LObj::Test::ResetLoamObjectsVersion();
    // With the version restored the same file loads, so the failures did no lasting harm to the
    // loader.
    const HINSTANCE module = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath));
    EXPECT_NE(module, nullptr);
    LObj::UnloadModule(module);
    ExpectNothingOfTheModules();
}

// Has no members; its type alone tells the test's row from the module's when both claim the same
// name.
class CTakenName : public LObj::IObject {
};

TEST_F(LoaderTest, ANameRegisteredBeforeFailsTheLoad)
{
    // Takes the name Beta before the module does, so the module's second registration collides.
    // Alpha has gone in by then and must be withdrawn again.
    LObj::RegisterCreateObjectFunction(
        [] { return LObj::CPtr<LObj::IObject>(new CTakenName); }, typeid(CTakenName), L"LoaderTest.Beta");
    EXPECT_EQ(LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath)), nullptr);
    EXPECT_TRUE(HasInternalError(LObj::Test::GetLastLoadReports(), "loamobj", 61));
    EXPECT_FALSE(InProcess(ModulePath));
    EXPECT_FALSE(LObj::Test::IsRegistered(L"LoaderTest.Alpha"));
    // The row registered first stays, and is still the test's own.
    LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"LoaderTest.Beta");
    EXPECT_NE(dynamic_cast<CTakenName*>(object.Ptr()), nullptr);
    object.Release();
    // Without this the name would stay taken and each later load of the module in this process
    // would fail.
    LObj::UnregisterCreateObjectFunction(typeid(CTakenName));
    ExpectNothingOfTheModules();
}

TEST_F(LoaderTest, ASecondLoadIsCountedAndTheLastUnloadUnloads)
{
    const HINSTANCE first = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath));
    const HINSTANCE second = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath));
    ASSERT_NE(first, nullptr);
    // The same file gives the same handle. The second load adds a count and runs nothing, as the
    // event list below shows, so two loads need two unloads.
    EXPECT_EQ(first, second);
    EXPECT_EQ(TakeEvents(), Join({CompanionLoadEvents, ModuleLoadEvents}));
    LObj::UnloadModule(first);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(LObj::Test::IsRegistered(L"LoaderTest.Alpha"));
    LObj::UnloadModule(second);
    EXPECT_EQ(TakeEvents(), Join({ModuleUnloadEvents, CompanionUnloadEvents}));
    ExpectNothingOfTheModules();
    // An unknown handle is ignored.
    LObj::UnloadModule(first);
}

TEST_F(LoaderTest, AHardLinkToALoadedModuleIsThatModule)
{
    // Beside the module, since a hard link stays on one file system.
    const std::string linked = BinFolder() + "loader-test-link-" + std::to_string(getpid()) + ".so";
    // The link has another path but is the same file on disk, so a loader that compared paths
    // alone would take it for a second module.
    ASSERT_EQ(link(ModulePath.c_str(), linked.c_str()), 0);
    const HINSTANCE module = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath));
    EXPECT_EQ(LObj::LoadModule(LObj::CUnicodeString::FromUtf8(linked)), module);
    EXPECT_EQ(TakeEvents(), Join({CompanionLoadEvents, ModuleLoadEvents}));
    LObj::UnloadModule(module);
    EXPECT_TRUE(InProcess(ModulePath));
    // Loading through the link counted as a second load, so the module goes only with this second
    // call, on the same handle.
    LObj::UnloadModule(module);
    EXPECT_EQ(TakeEvents(), Join({ModuleUnloadEvents, CompanionUnloadEvents}));
    ExpectNothingOfTheModules();
    unlink(linked.c_str());
}

TEST_F(LoaderTest, AModuleLoadsAgainAfterItsUnloadFromAnotherFile)
{
    const HINSTANCE first = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath));
    ASSERT_NE(first, nullptr);
    LObj::UnloadModule(first);
    // Drops the events of the first round, so the check below sees the second load alone.
    TakeEvents();

    CScratchFolder scratch;
    const std::string copy = scratch.Copy(ModulePath);
    // The companion is copied too, because it is taken from the folder of the module being loaded;
    // the checks below confirm that the copy was used.
    const std::string companionCopy = scratch.Copy(CompanionPath);
    const HINSTANCE second = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(copy));
    ASSERT_NE(second, nullptr);
    // Fresh statics: the hook stores the new handle without complaint.
    EXPECT_EQ(TakeEvents(), Join({CompanionLoadEvents, ModuleLoadEvents}));
    EXPECT_TRUE(LObj::Test::GetLastLoadReports().empty());
    EXPECT_EQ(LObj::FileSystem::GetModuleFileNameW(second).ToUtf8(), copy);
    EXPECT_TRUE(LObj::Test::IsLoaded(LObj::CUnicodeString::FromUtf8(companionCopy)));
    // Loading the copy must not bring the original back into the process.
    EXPECT_FALSE(InProcess(ModulePath));
    LObj::UnloadModule(second);
    EXPECT_FALSE(InProcess(copy));
    EXPECT_FALSE(InProcess(companionCopy));
    ExpectNothingOfTheModules();
}

TEST_F(LoaderTest, AMissingCompanionFailsTheLoadBeforeTheModuleRuns)
{
    EXPECT_EQ(LObj::LoadModule(LObj::CUnicodeString::FromUtf8(OrphanPath)), nullptr);
    // No event at all means the load stopped before any hook or entry ran.
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_FALSE(InProcess(OrphanPath));
    ExpectNothingOfTheModules();
}

TEST_F(LoaderTest, FilesThatAreNoModulesFailTheLoad)
{
    // The C runtime is a library without the marker; the others are no libraries at all.
    const std::string runtime = BinFolder() + "libloamcrt.so";
    // The test program may already have the runtime loaded, so the test compares before and after
    // instead of demanding that it be absent.
    const bool runtimeWasLoaded = InProcess(runtime);
    for (const std::string& path : {runtime, BinFolder() + "no-such-module.so", std::string("/proc/self/status")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(LObj::LoadModule(LObj::CUnicodeString::FromUtf8(path)), nullptr);
        EXPECT_FALSE(LObj::Test::IsLoaded(LObj::CUnicodeString::FromUtf8(path)));
    }
    EXPECT_EQ(InProcess(runtime), runtimeWasLoaded);
}

TEST_F(LoaderTest, AMalformedProfileFailsTheLoadCleanly)
{
    const std::string head = "\xEF\xBB\xBF<?xml version=\"1.0\"?>";
    // Only opens the root element, so each profile below has to supply its own end tag or leave it
    // out on purpose.
    const std::string root = "<Profiles xmlns=\"urn:loamobj:delay-load-profile\">";
    // Some entries are not well-formed, such as a mismatched end tag, a repeated attribute or an
    // unknown entity. Others are proper XML that breaks the profile's own rules: a wrong or
    // missing namespace, no Profile or two, a Module without a name, or a name that contains a
    // path.
    const std::vector<std::string> profiles = {
        "",
        "not xml at all",
        head + root + "<Profile><Module Name=\"LoaderTestCompanion.dll\"/></Profile>",
        head + root + "<Profile><Module Name=\"LoaderTestCompanion.dll\"/></Profil></Profiles>",
        head + "<Profiles><Profile><Module Name=\"LoaderTestCompanion.dll\"/></Profile></Profiles>",
        head + "<Profiles xmlns=\"urn:other\"><Profile><Module Name=\"LoaderTestCompanion.dll\"/></Profile></Profiles>",
        head + "<Profile xmlns=\"urn:loamobj:delay-load-profile\"><Module Name=\"LoaderTestCompanion.dll\"/></Profile>",
        head + root + "</Profiles>",
        head + root + "<Profile/><Profile/></Profiles>",
        head + root + "<Profile><Module/></Profile></Profiles>",
        head + root + "<Profile><Module Name=\"LoaderTestCompanion.dll/></Profile></Profiles>",
        head + root + "<Profile><Module Name=\"../LoaderTestCompanion.dll\"/></Profile></Profiles>",
        head + root + "<Profile><Module Name=\"\"/></Profile></Profiles>",
        head + root + "<Profile><Module Name=\"a\" Name=\"b\"/></Profile></Profiles>",
        head + root + "<Profile><Module Name=\"&bogus;\"/></Profile></Profiles>",
        head + root + "<Profile><Module Name=\"LoaderTestCompanion.dll\"/></Profile></Profiles><Profiles/>",
        head + "<!DOCTYPE Profiles>" + root + "<Profile/></Profiles>",
        head + root + "<Profile><!-- unclosed comment </Profile></Profiles>",
    };
    CScratchFolder scratch;
    const std::string copy = scratch.Copy(ModulePath);
    // With the companion in place a load cannot fail merely because it is missing, so the profile
    // is what is being tested.
    scratch.Copy(CompanionPath);
    for (const std::string& profile : profiles) {
        SCOPED_TRACE(profile);
        // Asserted, because if the write failed the copy would still hold the previous profile and
        // the pass would prove nothing.
        ASSERT_TRUE(WriteProfile(copy, profile));
        EXPECT_EQ(LObj::LoadModule(LObj::CUnicodeString::FromUtf8(copy)), nullptr);
        // The companion is silent too: the profile is refused as a whole before a companion named
        // in it is attached.
        EXPECT_TRUE(TakeEvents().empty());
        EXPECT_FALSE(InProcess(copy));
        ExpectNothingOfTheModules();
    }
}

TEST_F(LoaderTest, AWellFormedProfileIsReadInAnyOfItsForms)
{
    struct CCase {
        std::string profile;
        // Tells whether the profile names the companion, and so which events the load must give.
        bool companion;
    };
    // In the first profile &#67; stands for the letter C, so the name reads
    // LoaderTestCompanion.DLL and must still lead to the lower-case library file. The second has
    // an empty Profile, which is valid and means no companion.
    const std::vector<CCase> cases = {
        // No byte-order mark, a prefixed namespace, a comment, entities and a zero-padded end.
        {"<?xml version=\"1.0\"?>\n<p:Profiles xmlns:p=\"urn:loamobj:delay-load-profile\"><!-- c --><p:Profile>"
         "<p:Module Name=\"LoaderTest&#67;ompanion.DLL\"></p:Module></p:Profile></p:Profiles>\n", true},
        {"\xEF\xBB\xBF<Profiles xmlns='urn:loamobj:delay-load-profile'>\n <Profile>\n </Profile>\n</Profiles>", false},
    };
    CScratchFolder scratch;
    const std::string copy = scratch.Copy(ModulePath);
    scratch.Copy(CompanionPath);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.profile);
        ASSERT_TRUE(WriteProfile(copy, c.profile));
        const HINSTANCE module = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(copy));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(TakeEvents(), c.companion ? Join({CompanionLoadEvents, ModuleLoadEvents}) : ModuleLoadEvents);
        LObj::UnloadModule(module);
        // Drops the unload events so that the next pass starts with an empty list.
        TakeEvents();
        ExpectNothingOfTheModules();
    }
}

TEST_F(LoaderTest, ACompanionTheProcessLoadedItselfIsOnlyCounted)
{
    typedef int (*TEntry)(void*, int);
    // The process loads the companion on its own and runs its entry, as a program linked against it would.
    void* own = dlopen(CompanionPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(own, nullptr);
    const TEntry entry = reinterpret_cast<TEntry>(dlsym(own, "LoamModuleEntry"));
    Dl_info info;
    // The entry takes the library's base address, not the handle from dlopen, so it is looked up
    // through a symbol inside the library.
    ASSERT_NE(dladdr(dlsym(own, "__LoamObjUsed"), &info), 0);
    ASSERT_EQ(entry(info.dli_fbase, DLL_PROCESS_ATTACH), TRUE);
    EXPECT_EQ(TakeEvents(), CompanionLoadEvents);

    const HINSTANCE module = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath));
    ASSERT_NE(module, nullptr);
    // The companion's events are missing here and after the unload below: the loader neither
    // attaches nor detaches a library that was already running.
    EXPECT_EQ(TakeEvents(), ModuleLoadEvents);
    LObj::UnloadModule(module);
    EXPECT_EQ(TakeEvents(), ModuleUnloadEvents);
    EXPECT_TRUE(LObj::Test::IsRegistered(L"LoaderTest.Companion"));
    EXPECT_TRUE(InProcess(CompanionPath));

    // Detach comes before dlclose, since the entry is code inside the library that is about to be
    // unmapped.
    entry(info.dli_fbase, DLL_PROCESS_DETACH);
    dlclose(own);
    EXPECT_EQ(TakeEvents(), CompanionUnloadEvents);
    ExpectNothingOfTheModules();
}

TEST_F(LoaderTest, ThreadAttachAndDetachChangeNothing)
{
    const HINSTANCE module = LObj::LoadModule(LObj::CUnicodeString::FromUtf8(ModulePath));
    ASSERT_NE(module, nullptr);
    TakeEvents();
    // dlsym needs a handle from dlopen, which the loader's module handle is not, so the loaded
    // library is opened once more.
    void* handle = dlopen(ModulePath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    typedef int (*TEntry)(void*, int);
    const TEntry entry = reinterpret_cast<TEntry>(dlsym(handle, "LoamModuleEntry"));
    // Taken before the thread calls, so the comparison below shows that they neither add nor
    // withdraw a name.
    const auto names = LObj::Test::GetRegisteredNames();
    EXPECT_EQ(entry(module, DLL_THREAD_ATTACH), TRUE);
    EXPECT_EQ(entry(module, DLL_THREAD_DETACH), TRUE);
    EXPECT_EQ(LObj::Test::GetRegisteredNames(), names);
    EXPECT_TRUE(TakeEvents().empty());
    // This extra reference has to go before the unload, or the library would stay in the process
    // and the final check would fail.
    dlclose(handle);
    LObj::UnloadModule(module);
    ExpectNothingOfTheModules();
}

} // namespace
