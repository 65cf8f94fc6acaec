#include "platform/rtl/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace rtl {

namespace {

// Drops the qualifiers before the last "::" outside template arguments.
std::string WithoutScope(const std::string& aName) {
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i + 1 < aName.size(); ++i) {
        char c = aName[i];
        if (c == '<' || c == '(') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (depth == 0 && c == ':' && aName[i + 1] == ':') start = i + 2;
    }
    return aName.substr(start);
}

}  // namespace

std::string ClassNameOf(const std::type_info& aType) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(aType.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : aType.name();
    if (name.compare(0, 5, "std::") == 0) return name;
    return WithoutScope(name);
}

}  // namespace rtl
