#pragma once
// Base of objects that can copy themselves from one another.
#include <string>

#include "platform/rtl/ClassName.h"
#include "platform/rtl/SysUtils.h"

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
        std::wstring from = Source ? Utf8ToWide(ClassNameOf(*Source)) : L"nil";
        throw EConvertError(L"Cannot assign a " + from + L" to a " + Utf8ToWide(ClassNameOf(*this)));
    }
};

}  // namespace rtl
