// Every registered parameter class, found by its registry row, stored with its defaults and with each field
// set, then loaded back cut at every length and with each byte flipped once: each load gives the archive
// check or an object, never another failure or a crash, and an object loaded runs through its transformers.
#include <algorithm>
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
// it holds as an internal error; the transformers that take it as their own run with it on a small image of
// each colority, or refuse it as an internal error or a check: values loaded unchecked reach them so.
std::string LoadsOrChecks(const std::vector<uint8_t>& bytes, const std::string& what,
    const std::vector<LObj::CUnicodeString>& transformers)
{
    LObj::CPtr<LObj::IObject> loaded;
    std::string failure = SweepTest::UnexpectedFailure([&] { loaded = LoadObject(bytes); }, what, false);
    if (!failure.empty() || loaded.IsNull()) {
        return failure;
    }
    failure = SweepTest::UnexpectedFailure([&] { StoreObject(loaded.Ptr()); }, what + ", stored again", true);
    for (const LObj::CUnicodeString& name : transformers) {
        const LObj::CPtr<Image::IImageTransformer> transformer = Create<Image::IImageTransformer>(name.Str().c_str());
        for (const int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
            const std::string run = what + ", run by " + name.ToUtf8() + " on colority " + std::to_string(colority);
            failure += SweepTest::UnexpectedFailure(
                [&] {
                    LObj::CPtr<Image::IImage> result;
                    transformer->Transform(result, MakeRandomImage(colority, 5, 3, 7).Ptr(), loaded.Ptr(), nullptr);
                    if (!result.IsNull()) {
                        ReadPixels(result.Ptr());
                    }
                },
                run, true);
        }
    }
    return failure;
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
        // A transformer whose row is still pending cannot run yet.
        std::vector<LObj::CUnicodeString> transformers;
        for (const LObj::CUnicodeString& transformer :
            paramsClass != nullptr ? paramsClass->Transformers : std::vector<LObj::CUnicodeString>()) {
            const std::vector<LObj::CUnicodeString> registered = FrameTest::RegisteredRegistryNames();
            if (std::find(registered.begin(), registered.end(), transformer) != registered.end()) {
                transformers.push_back(transformer);
            }
        }
        for (size_t k = 0; k < objects.size(); ++k) {
            std::vector<uint8_t> bytes;
            try {
                bytes = StoreObject(objects[k].Ptr());
            } catch (const LObj::CInternalError&) {
                continue; // an object that needs more than its defaults to be stored
            }
            const std::string what = name.ToUtf8() + (k == 0 ? " with its defaults" : " with its fields set");
            ASSERT_EQ(LoadsOrChecks(bytes, what, transformers), "");
            for (size_t length = 0; length < bytes.size(); ++length) {
                const std::string failure = LoadsOrChecks(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length),
                    what + ", cut to " + std::to_string(length) + " bytes", transformers);
                EXPECT_EQ(failure, "");
            }
            for (size_t at = 0; at < bytes.size(); ++at) {
                std::vector<uint8_t> flipped = bytes;
                flipped[at] ^= 0xFF;
                EXPECT_EQ(LoadsOrChecks(flipped, what + ", byte " + std::to_string(at) + " flipped", transformers), "");
            }
        }
    }
    EXPECT_GT(classes, 0);
}
