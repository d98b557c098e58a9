// The host's table of parameter classes. One file under fields/ per class registers the class's registered
// name, the transformers that take it as their own parameter class, and its fields: the setter names
// without "Set", each with the interface's setter, whose argument type picks the value parser, and its
// getter, which gives the field's default and shows that the setter was reached. The short form:
//   TESSEL_HOST_PARAMS(L"Image.MirrorParams", Image::IMirrorParams, (L"Image.MirrorTransformer"), Direction);
// names each field once, with the interface's SetDirection and GetDirection. A field whose getter is
// named otherwise is written Host::Field("Name", &I::SetName, &I::IsName) in a CParamsClassRegistrar, with
// Host::IndexedField for a setter of one element by index. A setter taking an enumeration needs the names
// of its values: TESSEL_HOST_ENUM (valueparser.h).
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>
#include "valueparser.h"

namespace Host {

enum TSetResult { SR_Done, SR_BadValue, SR_WrongInterface };

struct CField {
    std::string Name;
    TSyntax Syntax = VS_Integer;
    std::string Form;
    // An enumeration's values; empty for fields of other kinds.
    std::vector<CEnumValue> Values;
    std::function<TSetResult(LObj::IObject* params, const std::string& text)> Set;
    // The value the object holds, in the form Set reads; false when the object is of another interface.
    // Empty for a field written without its getter, and for a file read into the object (VS_File).
    std::function<bool(const LObj::IObject* params, std::string& text)> Get;
    // A held parameter object, whose own fields are set as NAME.FIELD: its registered class, and the object,
    // made by that class and stored on first use. Empty for fields of other kinds.
    LObj::CUnicodeString ObjectClass;
    std::function<LObj::CPtr<LObj::IObject>(LObj::IObject* params)> HeldObject;
};

struct CParamsClass {
    LObj::CUnicodeString Name;
    std::vector<LObj::CUnicodeString> Transformers;
    std::vector<CField> Fields;

    const CField* FindField(const std::string& name) const;
};

template <class T, class = void> struct CEnumValuesOf {
    static std::vector<CEnumValue> Values() { return {}; }
};
template <class E> struct CEnumValuesOf<E, std::enable_if_t<std::is_enum<E>::value>> {
    static std::vector<CEnumValue> Values() { return CEnumNames<E>::Values(); }
};

// A getter's value as the parser's Format takes it: a held region as its pointer.
template <class T> const T& FormatArgument(const T& value) { return value; }
template <class T> const T* FormatArgument(const LObj::CPtr<T>& value) { return value.Ptr(); }

template <class I, class A> CField Field(const char* name, void (I::*setter)(A))
{
    typedef CValueParser<std::remove_cv_t<std::remove_reference_t<A>>> TParser;
    CField field;
    field.Name = name;
    field.Syntax = TParser::Syntax;
    field.Form = TParser::Form();
    field.Values = CEnumValuesOf<std::remove_cv_t<std::remove_reference_t<A>>>::Values();
    field.Set = [setter](LObj::IObject* params, const std::string& text) {
        I* typed = dynamic_cast<I*>(params);
        if (typed == nullptr) {
            return SR_WrongInterface;
        }
        typename TParser::TStorage value{};
        if (!TParser::Parse(text, value)) {
            return SR_BadValue;
        }
        (typed->*setter)(TParser::Pass(value));
        return SR_Done;
    };
    return field;
}

template <class I, class A, class R> CField Field(const char* name, void (I::*setter)(A), R (I::*getter)() const)
{
    typedef CValueParser<std::remove_cv_t<std::remove_reference_t<A>>> TParser;
    CField field = Field(name, setter);
    field.Get = [getter](const LObj::IObject* params, std::string& text) {
        const I* typed = dynamic_cast<const I*>(params);
        if (typed == nullptr) {
            return false;
        }
        text = TParser::Format(FormatArgument((typed->*getter)()));
        return true;
    };
    return field;
}

// Count elements set one by one through setter(index, value), written as one comma-separated list.
template <class I, class A, class R>
CField IndexedField(const char* name, void (I::*setter)(int, A), R (I::*getter)(int) const, int count)
{
    typedef std::remove_cv_t<std::remove_reference_t<A>> T;
    typedef CValueParser<T> TParser;
    static_assert(TParser::Syntax == VS_Integer || TParser::Syntax == VS_Number || TParser::Syntax == VS_Flag,
        "elements of a plain kind");
    CField field;
    field.Name = name;
    field.Syntax = VS_Matrix;
    field.Form = "exactly " + std::to_string(count) + " comma-separated values, each " + TParser::Form();
    field.Set = [setter, count](LObj::IObject* params, const std::string& text) {
        I* typed = dynamic_cast<I*>(params);
        if (typed == nullptr) {
            return SR_WrongInterface;
        }
        std::vector<T> items;
        if (!ParseItems(text, ',', count, items, TParser::Parse)) {
            return SR_BadValue;
        }
        for (int i = 0; i < count; ++i) {
            (typed->*setter)(i, items[i]);
        }
        return SR_Done;
    };
    field.Get = [getter, count](const LObj::IObject* params, std::string& text) {
        const I* typed = dynamic_cast<const I*>(params);
        if (typed == nullptr) {
            return false;
        }
        std::vector<T> items;
        for (int i = 0; i < count; ++i) {
            items.push_back((typed->*getter)(i));
        }
        text = FormatItems(items.data(), items.size(), [](const T& item) { return TParser::Format(item); });
        return true;
    };
    return field;
}

// The object's archive as hexadecimal digits: what the object holds, so that two values can be told apart.
std::string ObjectText(const LObj::IObject* object);

// A parameter object held through setter and getter; its fields are set as NAME.FIELD through the table of
// className, and the field itself shows the held object's archive.
template <class I, class J>
CField ObjectField(const char* name, const wchar_t* className, void (I::*setter)(J*), LObj::CPtr<J> (I::*getter)() const)
{
    CField field;
    field.Name = name;
    field.Syntax = VS_Object;
    field.Form = "an object of " + LObj::CUnicodeString(className).ToUtf8() + ", its fields set as " + name
        + ".FIELD (made on first use)";
    field.ObjectClass = className;
    field.Set = [](LObj::IObject* params, const std::string&) {
        return dynamic_cast<I*>(params) == nullptr ? SR_WrongInterface : SR_BadValue;
    };
    field.Get = [getter](const LObj::IObject* params, std::string& text) {
        const I* typed = dynamic_cast<const I*>(params);
        if (typed == nullptr) {
            return false;
        }
        text = ObjectText((typed->*getter)().Ptr());
        return true;
    };
    field.HeldObject = [setter, getter, className](LObj::IObject* params) {
        I* typed = dynamic_cast<I*>(params);
        if (typed == nullptr) {
            return LObj::CPtr<LObj::IObject>();
        }
        if ((typed->*getter)().IsNull()) {
            const LObj::CPtr<LObj::IObject> made = LObj::DoCreateObject(className);
            J* object = dynamic_cast<J*>(made.Ptr());
            if (object == nullptr) {
                return LObj::CPtr<LObj::IObject>();
            }
            (typed->*setter)(object);
        }
        return LObj::CPtr<LObj::IObject>((typed->*getter)().Ptr());
    };
    return field;
}



class CParamsClassRegistrar {
public:
    CParamsClassRegistrar(const wchar_t* name, std::initializer_list<const wchar_t*> transformers,
        std::initializer_list<CField> fields);
};

const CParamsClass* FindParamsClass(const LObj::CUnicodeString& name);
// The parameter class that the transformer takes as its own, or null.
const CParamsClass* FindOwnParamsClass(const LObj::CUnicodeString& transformer);
// Every class in the table, in no particular order.
const std::vector<CParamsClass>& ParamsClasses();

} // namespace Host

#define TESSEL_HOST_UNPAREN(...) __VA_ARGS__
#define TESSEL_HOST_FIELD(I, X) Host::Field(#X, &I::Set##X, &I::Get##X)
#define TESSEL_HOST_EACH_1(I, X) TESSEL_HOST_FIELD(I, X)
#define TESSEL_HOST_EACH_2(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_1(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_3(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_2(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_4(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_3(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_5(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_4(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_6(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_5(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_7(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_6(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_8(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_7(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_9(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_8(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_10(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_9(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_11(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_10(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_12(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_11(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_13(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_12(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_14(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_13(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_15(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_14(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_16(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_15(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_17(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_16(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_18(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_17(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_19(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_18(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_20(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_19(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_21(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_20(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_22(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_21(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_23(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_22(I, __VA_ARGS__)
#define TESSEL_HOST_EACH_24(I, X, ...) TESSEL_HOST_FIELD(I, X), TESSEL_HOST_EACH_23(I, __VA_ARGS__)
#define TESSEL_HOST_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20,  \
    _21, _22, _23, _24, M, ...)                                                                                        \
    M
#define TESSEL_HOST_EACH(I, ...)                                                                                       \
    TESSEL_HOST_PICK(__VA_ARGS__, TESSEL_HOST_EACH_24, TESSEL_HOST_EACH_23, TESSEL_HOST_EACH_22, TESSEL_HOST_EACH_21,  \
        TESSEL_HOST_EACH_20, TESSEL_HOST_EACH_19, TESSEL_HOST_EACH_18, TESSEL_HOST_EACH_17, TESSEL_HOST_EACH_16,       \
        TESSEL_HOST_EACH_15, TESSEL_HOST_EACH_14, TESSEL_HOST_EACH_13, TESSEL_HOST_EACH_12, TESSEL_HOST_EACH_11,       \
        TESSEL_HOST_EACH_10, TESSEL_HOST_EACH_9, TESSEL_HOST_EACH_8, TESSEL_HOST_EACH_7, TESSEL_HOST_EACH_6,           \
        TESSEL_HOST_EACH_5, TESSEL_HOST_EACH_4, TESSEL_HOST_EACH_3, TESSEL_HOST_EACH_2, TESSEL_HOST_EACH_1)            \
    (I, __VA_ARGS__)
// name: the registered name; I: the interface; transformers: parenthesised, possibly (); then the fields.
#define TESSEL_HOST_PARAMS(name, I, transformers, ...)                                                                 \
    static const Host::CParamsClassRegistrar hostFields(                                                               \
        name, { TESSEL_HOST_UNPAREN transformers }, { TESSEL_HOST_EACH(I, __VA_ARGS__) })
