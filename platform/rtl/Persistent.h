#pragma once
// Base of objects that can copy themselves from one another.
#include "platform/rtl/SysUtils.h"

#include <string>
#include <typeinfo>

namespace rtl {

class TPersistent {
public:
    virtual ~TPersistent() = default;

    // Copies Source into this object; falls back to Source->AssignTo(this).
    virtual void Assign(const TPersistent* Source) {
        if (Source) {
            Source->AssignTo(this);
            return;
        }
        AssignError(nullptr);
    }

protected:
    virtual void AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

    void AssignError(const TPersistent* Source) const {
        std::wstring from = Source ? Utf8ToWide(typeid(*Source).name()) : L"nil";
        throw EConvertError(L"Cannot assign a " + from + L" to a " + Utf8ToWide(typeid(*this).name()));
    }
};

}  // namespace rtl
