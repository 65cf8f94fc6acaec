#pragma once
// Reading values from the host's interfaces: every call's status is checked, so a failing host
// call raises (naming the call) instead of leaving a value unset.
#include <cstdint>
#include <string>

#include "Plugins/Torvel/uICommon.h"
#include "platform/rtl/Interfaced.h"
#include "platform/rtl/WideString.h"

namespace hostcall {

template <typename I, typename T>
T Read(I* aIntf, HRESULT (STDMETHODCALLTYPE I::*aCall)(T*), const wchar_t* aName) {
    T value{};
    rtl::OleCheck((aIntf->*aCall)(&value), aName);
    return value;
}

// The host's own string, kept as it came rather than copied.
template <typename I>
rtl::WideString ReadText(I* aIntf, HRESULT (STDMETHODCALLTYPE I::*aCall)(BSTR*), const wchar_t* aName) {
    rtl::WideString text;
    rtl::OleCheck((aIntf->*aCall)(text.Put()), aName);
    return text;
}

// An interface the host may leave empty.
template <typename I, typename R>
rtl::IntfPtr<R> ReadOptional(I* aIntf, HRESULT (STDMETHODCALLTYPE I::*aCall)(R**), const wchar_t* aName) {
    R* result = nullptr;
    HRESULT status = (aIntf->*aCall)(&result);
    auto held = rtl::IntfPtr<R>::Attach(result);
    rtl::OleCheck(status, aName);
    return held;
}

// An interface the host must give; an empty one is a failed call.
template <typename I, typename R>
rtl::IntfPtr<R> ReadIntf(I* aIntf, HRESULT (STDMETHODCALLTYPE I::*aCall)(R**), const wchar_t* aName) {
    auto held = ReadOptional(aIntf, aCall, aName);
    if (!held) rtl::RaiseOleError(E_POINTER, aName);
    return held;
}

template <typename I, typename R>
rtl::IntfPtr<R> ReadItem(I* aIntf, HRESULT (STDMETHODCALLTYPE I::*aCall)(int32_t, R**), int32_t aIndex,
                         const wchar_t* aName) {
    R* result = nullptr;
    HRESULT status = (aIntf->*aCall)(aIndex, &result);
    auto held = rtl::IntfPtr<R>::Attach(result);
    rtl::OleCheck(status, aName);
    if (!held) rtl::RaiseOleError(E_POINTER, aName);
    return held;
}

}  // namespace hostcall
