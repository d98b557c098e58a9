// The host's field tables against the module's parameter classes: every registered class has a table, each
// field's setter is reached from its text and shows in its getter, and whatever a class stores is some field.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include "fieldtable.h"
#include "frame_support.h"
#include "support/testsupport.h"

using namespace FrameTest;
using namespace TestSupport;

namespace {

class HostFields : public ::testing::Test {
protected:
    void SetUp() override { LoadTessel(); }
};

// The classes of the table that the process can create: the module's registered ones and, unless only the
// module's are asked for, the image core's.
std::vector<const Host::CParamsClass*> CreatableClasses(bool moduleOnly = false)
{
    const std::vector<std::wstring>& registry = RegistryNames();
    std::vector<const Host::CParamsClass*> classes;
    for (const Host::CParamsClass& paramsClass : Host::ParamsClasses()) {
        const bool inModule = std::find(registry.begin(), registry.end(), paramsClass.Name.Str()) != registry.end();
        if ((inModule || !moduleOnly) && !LObj::DoCreateObject(paramsClass.Name).IsNull()) {
            classes.push_back(&paramsClass);
        }
    }
    return classes;
}

// Every field's value as the host writes it; a field without a getter reads "?".
std::vector<std::string> Values(const Host::CParamsClass& paramsClass, const LObj::IObject* params)
{
    std::vector<std::string> values;
    for (const Host::CField& field : paramsClass.Fields) {
        std::string text = "?";
        if (field.Get && !field.Get(params, text)) {
            text = "(other interface)";
        }
        values.push_back(text);
    }
    return values;
}

std::string Number(int64_t value)
{
    return std::to_string(value);
}

// Texts other than the value shown, of the field's syntax, in the order they are tried.
std::vector<std::string> OtherValues(const Host::CField& field, const std::string& shown)
{
    std::vector<std::string> others;
    const int64_t number = std::strtoll(shown.c_str(), nullptr, 10);
    switch (field.Syntax) {
    case Host::VS_Integer:
        others = { Number(number + 1), Number(number - 1), Number(number + 2), Number(number - 2) };
        break;
    case Host::VS_Number:
        others = { Host::FormatDouble(std::strtod(shown.c_str(), nullptr) + 0.25),
            Host::FormatDouble(std::strtod(shown.c_str(), nullptr) - 0.25) };
        break;
    case Host::VS_Flag:
        others = { shown == "true" ? "false" : "true" };
        break;
    case Host::VS_Rational: {
        const size_t slash = shown.find('/');
        const int64_t denominator = slash == std::string::npos ? 1 : std::strtoll(shown.c_str() + slash + 1, nullptr, 10);
        const std::string under = denominator == 1 ? std::string() : "/" + Number(denominator);
        others = { Number(number + denominator) + under, Number(number - denominator) + under };
        break;
    }
    case Host::VS_Size:
        others = { "3x2", "4x3" };
        break;
    case Host::VS_Point:
        others = { "2,1", "3,2" };
        break;
    case Host::VS_Colour:
        others = { "#102030", "#302010" };
        break;
    case Host::VS_Rectangle:
        others = { "1,2,3,4", "2,3,4,5" };
        break;
    case Host::VS_List:
        others = { "1", "1,2", "2" };
        break;
    case Host::VS_Matrix: {
        const size_t comma = shown.find(',');
        const std::string rest = comma == std::string::npos ? std::string() : shown.substr(comma);
        others = { Number(number + 1) + rest, Number(number - 1) + rest };
        break;
    }
    case Host::VS_Enumeration:
        for (const Host::CEnumValue& value : field.Values) {
            others.push_back(value.Name);
        }
        break;
    case Host::VS_Object:
    case Host::VS_File:
        break;
    }
    others.erase(std::remove(others.begin(), others.end(), shown), others.end());
    return others;
}

// Sets the field from text on a fresh object; false when the text or the setter refuses it.
bool SetFresh(const Host::CParamsClass& paramsClass, const Host::CField& field, const std::string& text,
    LObj::CPtr<LObj::IObject>& params)
{
    params = LObj::DoCreateObject(paramsClass.Name);
    try {
        return field.Set(params.Ptr(), text) == Host::SR_Done;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TEST_F(HostFields, EveryRegisteredParameterClassHasATableWhoseFieldsShowTheirValues)
{
    // Rows still pending register nothing, so only classes that exist are asked for.
    int checked = 0;
    for (const LObj::CUnicodeString& name : RegisteredRegistryNames()) {
        if (KindOf(name.Str()) != K_Params) {
            continue;
        }
        SCOPED_TRACE(name.ToUtf8());
        ++checked;
        const Host::CParamsClass* paramsClass = Host::FindParamsClass(name);
        ASSERT_NE(paramsClass, nullptr) << "add its host field table to tools/tessel/fields/";
        for (const Host::CField& field : paramsClass->Fields) {
            EXPECT_TRUE(static_cast<bool>(field.Get) || field.Syntax == Host::VS_File)
                << field.Name << " has no getter: write the table with TESSEL_HOST_PARAMS (fieldtable.h)";
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(HostFields, EachFieldsTextReachesItsSetterAndShowsInItsGetter)
{
    for (const Host::CParamsClass* paramsClass : CreatableClasses()) {
        SCOPED_TRACE(paramsClass->Name.ToUtf8());
        const LObj::CPtr<LObj::IObject> fresh = LObj::DoCreateObject(paramsClass->Name);
        const std::vector<std::string> defaults = Values(*paramsClass, fresh.Ptr());
        for (size_t i = 0; i < paramsClass->Fields.size(); ++i) {
            const Host::CField& field = paramsClass->Fields[i];
            SCOPED_TRACE(field.Name + " from " + defaults[i]);
            if (field.Syntax == Host::VS_Object || field.Syntax == Host::VS_File) {
                continue;
            }
            ASSERT_TRUE(static_cast<bool>(field.Get));
            bool accepted = false;
            for (const std::string& text : OtherValues(field, defaults[i])) {
                LObj::CPtr<LObj::IObject> params;
                if (!SetFresh(*paramsClass, field, text, params)) {
                    continue;
                }
                accepted = true;
                // Only the field itself: a selector may rewrite others on purpose (a preset).
                EXPECT_EQ(Values(*paramsClass, params.Ptr())[i], text);
                break;
            }
            EXPECT_TRUE(accepted) << "no other value was accepted";
        }
    }
}

TEST_F(HostFields, WhateverAClassStoresIsHeldInOneOfItsFields)
{
    // Each byte of a fresh object's archive is changed in turn; where the changed bytes load and store again
    // as they are, the object holds another value, which one of the host's fields must show. (The image
    // core's classes hold more than the host sets: the stretch's result size is not a field.)
    for (const Host::CParamsClass* paramsClass : CreatableClasses(true)) {
        SCOPED_TRACE(paramsClass->Name.ToUtf8());
        const LObj::CPtr<LObj::IObject> fresh = LObj::DoCreateObject(paramsClass->Name);
        const std::vector<std::string> defaults = Values(*paramsClass, fresh.Ptr());
        const std::vector<uint8_t> stored = SerializeBytes(fresh.Ptr());
        for (size_t i = 0; i < stored.size(); ++i) {
            for (const uint8_t flip : { 0x01, 0x02, 0x80 }) {
                std::vector<uint8_t> changed = stored;
                changed[i] ^= flip;
                const LObj::CPtr<LObj::IObject> loaded = LObj::DoCreateObject(paramsClass->Name);
                try {
                    DeserializeBytes(loaded.Ptr(), changed);
                } catch (const std::exception&) {
                    continue;
                }
                if (SerializeBytes(loaded.Ptr()) != changed) {
                    continue;
                }
                EXPECT_NE(Values(*paramsClass, loaded.Ptr()), defaults)
                    << "byte " << i << " of the archive is held in no host field: add the field to its table";
                break;
            }
        }
    }
}
