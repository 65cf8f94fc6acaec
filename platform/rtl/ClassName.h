#pragma once
// The plain name of a class, as messages and reports show it: "TRQWUserRights", not the compiler's
// mangled type name, and without the namespaces our stand-ins live in.
#include <string>
#include <typeinfo>

namespace rtl {

// The class name of a type; standard-library types keep their "std::" to tell them apart.
std::string ClassNameOf(const std::type_info& aType);

// The class name of an object's dynamic type.
template <typename T>
std::string ClassNameOf(const T& aObject) {
    return ClassNameOf(typeid(aObject));
}

}  // namespace rtl
