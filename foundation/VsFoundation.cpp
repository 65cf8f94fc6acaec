#include "foundation/VsFoundation.h"

#include <exception>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsSystemInfo.h"
#include "platform/rtl/SysUtils.h"

void InitializeFoundationLibrary() {
    try {
        InitializeSystemInfoUnit();
        try {
            InitializeApplicationInfoUnit();
        } catch (...) {
            FinalizeSystemInfoUnit();
            throw;
        }
    } catch (const rtl::Exception&) {
        throw;
    } catch (const std::exception& e) {
        // The caller turns a failed start-up into a refused load; it expects one exception class.
        throw rtl::Exception(L"Foundation library start-up failed: " + rtl::ExceptionMessage(e));
    }
}

void FinalizeFoundationLibrary() noexcept {
    FinalizeApplicationInfoUnit();
    FinalizeSystemInfoUnit();
}
