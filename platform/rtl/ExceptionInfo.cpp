#include "platform/rtl/ExceptionInfo.h"

#include <exception>
#include <new>

#include "platform/rtl/ClassName.h"
#include "platform/rtl/Interfaced.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

TExceptionInfo CurrentExceptionInfo() noexcept {
    TExceptionInfo info;
    try {
        try {
            std::exception_ptr current = std::current_exception();
            if (!current) {
                info.Message = L"No exception is being handled";
                return info;
            }
            std::rethrow_exception(current);
        } catch (const EOleSysError& e) {
            info.ClassName = e.ClassName();
            info.Message = e.Message();
            info.Status = e.ErrorCode();
        } catch (const Exception& e) {
            info.ClassName = e.ClassName();
            info.Message = e.Message();
        } catch (const std::bad_alloc&) {
            info.ClassName = "EOutOfMemory";
            info.Message = L"Out of memory";
            info.Status = E_OUTOFMEMORY;
        } catch (const std::exception& e) {
            info.ClassName = ClassNameOf(e);
            info.Message = Utf8ToWide(e.what());
        } catch (...) {
            info.Message = L"Unknown exception";
        }
    } catch (...) {
        // Describing it ran out of memory: say so with what needs none.
        info = TExceptionInfo{};
        info.Status = E_OUTOFMEMORY;
    }
    return info;
}

}  // namespace rtl
