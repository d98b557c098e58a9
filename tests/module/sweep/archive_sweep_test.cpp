// Every registered parameter class, found by its registry row, stored with its defaults and with each field
// set, then loaded back cut at every length and with each byte flipped once: each load gives the archive
// check or an object, never another failure or a crash.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "fieldtable.h"
#include "module/frame/frame_support.h"
#include "sweep_support.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// A value other than the default, of the field's syntax.
std::string SetText(const Host::CField& field)
{
    switch (field.Syntax) {
    case Host::VS_Integer:
        return "3";
    case Host::VS_Number:
        return "1.5";
    case Host::VS_Flag:
        return "true";
    case Host::VS_Rational:
        return "3/2";
    case Host::VS_Size:
        return "3x2";
    case Host::VS_Point:
        return "2,1";
    case Host::VS_Colour:
        return "#102030";
    case Host::VS_Rectangle:
        return "1,2,30,40";
    case Host::VS_List:
        return "1,2";
    case Host::VS_Enumeration:
        return field.Values.empty() ? "" : field.Values.back().Name;
    case Host::VS_Matrix:
    case Host::VS_Object:
    case Host::VS_File:
        break;
    }
    return "";
}

// Loads the bytes; the text of what went wrong, or empty. A loaded object stores again, or refuses a value
// it holds as an internal error.
std::string LoadsOrChecks(const std::vector<uint8_t>& bytes, const std::string& what)
{
    LObj::CPtr<LObj::IObject> loaded;
    const std::string failure = SweepTest::UnexpectedFailure([&] { loaded = LoadObject(bytes); }, what, false);
    if (!failure.empty() || loaded.IsNull()) {
        return failure;
    }
    return SweepTest::UnexpectedFailure([&] { StoreObject(loaded.Ptr()); }, what + ", stored again", true);
}

} // namespace

TEST(ArchiveSweep, CutAndFlippedArchivesOfEveryParameterClassLoadOrCheck)
{
    LoadTessel();
    int classes = 0;
    for (const LObj::CUnicodeString& name : FrameTest::RegisteredRegistryNames()) {
        if (FrameTest::KindOf(name.Str()) != FrameTest::K_Params) {
            continue;
        }
        ++classes;
        std::vector<LObj::CPtr<LObj::IObject>> objects = { LObj::DoCreateObject(name) };
        const Host::CParamsClass* paramsClass = Host::FindParamsClass(name);
        if (paramsClass != nullptr) {
            LObj::CPtr<LObj::IObject> set = LObj::DoCreateObject(name);
            for (const Host::CField& field : paramsClass->Fields) {
                try {
                    field.Set(set.Ptr(), SetText(field));
                } catch (const LObj::CException&) {
                }
            }
            objects.push_back(set);
        }
        for (size_t k = 0; k < objects.size(); ++k) {
            std::vector<uint8_t> bytes;
            try {
                bytes = StoreObject(objects[k].Ptr());
            } catch (const LObj::CInternalError&) {
                continue; // an object that needs more than its defaults to be stored
            }
            const std::string what = name.ToUtf8() + (k == 0 ? " with its defaults" : " with its fields set");
            ASSERT_EQ(LoadsOrChecks(bytes, what), "");
            for (size_t length = 0; length < bytes.size(); ++length) {
                const std::string failure = LoadsOrChecks(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length),
                    what + ", cut to " + std::to_string(length) + " bytes");
                EXPECT_EQ(failure, "");
            }
            for (size_t at = 0; at < bytes.size(); ++at) {
                std::vector<uint8_t> flipped = bytes;
                flipped[at] ^= 0xFF;
                EXPECT_EQ(LoadsOrChecks(flipped, what + ", byte " + std::to_string(at) + " flipped"), "");
            }
        }
    }
    EXPECT_GT(classes, 0);
}
