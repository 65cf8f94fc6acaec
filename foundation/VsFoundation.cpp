#include "foundation/VsFoundation.h"

#include <exception>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsSystemInfo.h"
#include "foundation/uVsWindows.h"
#include "platform/rtl/SysUtils.h"

void InitializeFoundationLibrary() {
    try {
        InitializeWindowsUnit();
        InitializeSystemInfoUnit();
        try {
            InitializeApplicationInfoUnit();
        } catch (...) {
            FinalizeSystemInfoUnit();
            throw;
        }
    } catch (const rtl::Exception&) {
        FinalizeWindowsUnit();
        throw;
    } catch (const std::exception& e) {
        FinalizeWindowsUnit();
        // The caller turns a failed start-up into a refused load; it expects one exception class.
        throw rtl::Exception(L"Foundation library start-up failed: " + rtl::ExceptionMessage(e));
    }
}

void FinalizeFoundationLibrary() noexcept {
    FinalizeApplicationInfoUnit();
    FinalizeSystemInfoUnit();
    FinalizeWindowsUnit();
}
