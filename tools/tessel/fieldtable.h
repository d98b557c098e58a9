// The host's table of parameter classes. One file under fields/ per class registers, through a static
// CParamsClassRegistrar, the class's registered name, the transformers that take it as their own
// parameter class, and its fields: the setter names without "Set", each with the interface's setter,
// whose argument type picks the value parser.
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
    const char* Form = "";
    std::function<TSetResult(LObj::IObject* params, const std::string& text)> Set;
};

struct CParamsClass {
    LObj::CUnicodeString Name;
    std::vector<LObj::CUnicodeString> Transformers;
    std::vector<CField> Fields;

    const CField* FindField(const std::string& name) const;
};

template <class I, class A> CField Field(const char* name, void (I::*setter)(A))
{
    typedef CValueParser<std::remove_cv_t<std::remove_reference_t<A>>> TParser;
    CField field;
    field.Name = name;
    field.Form = TParser::Form();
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

class CParamsClassRegistrar {
public:
    CParamsClassRegistrar(const wchar_t* name, std::initializer_list<const wchar_t*> transformers,
        std::initializer_list<CField> fields);
};

const CParamsClass* FindParamsClass(const LObj::CUnicodeString& name);
// The parameter class that the transformer takes as its own, or null.
const CParamsClass* FindOwnParamsClass(const LObj::CUnicodeString& transformer);

} // namespace Host
