#pragma once
// COM-layout interfaces: the reference-counted interfaced object, a small smart pointer,
// and the error raised for a failing interface call.
#include <windows.h>
#include <unknwn.h>

#include <string>
#include <utility>

#include "platform/rtl/SysUtils.h"

namespace rtl {

using IInterface = IUnknown;

// Reference count starts at 0; the object frees itself when the last reference goes.
// Subclasses answer QueryInterface through GetInterface.
class TInterfacedObject {
public:
    TInterfacedObject() = default;
    TInterfacedObject(const TInterfacedObject&) = delete;
    TInterfacedObject& operator=(const TInterfacedObject&) = delete;
    virtual ~TInterfacedObject() = default;

    ULONG RefCount() const noexcept { return static_cast<ULONG>(refCount_); }

protected:
    HRESULT DoQueryInterface(REFIID iid, void** out) noexcept;
    ULONG DoAddRef() noexcept { return static_cast<ULONG>(InterlockedIncrement(&refCount_)); }
    ULONG DoRelease() noexcept;
    // Fills *out with the interface for iid, with no extra reference; false when not offered.
    virtual bool GetInterface(REFIID iid, void** out) noexcept = 0;

private:
    LONG refCount_ = 0;
};

// Implements IUnknown's three operations for a class that derives from one COM interface I
// and TInterfacedObject.
#define RTL_IMPLEMENT_IUNKNOWN                                                              \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {            \
        return DoQueryInterface(iid, out);                                                  \
    }                                                                                       \
    ULONG STDMETHODCALLTYPE AddRef() override { return DoAddRef(); }                        \
    ULONG STDMETHODCALLTYPE Release() override { return DoRelease(); }

// Runs the body of an interface operation: an exception that escapes it becomes E_UNEXPECTED, the interfaced
// object's one answer for a failure, so that nothing unwinds into the caller.
template <typename F>
HRESULT SafeCall(F&& aBody) noexcept {
    try {
        aBody();
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// A counted reference to an interface.
template <typename T>
class IntfPtr {
public:
    IntfPtr() noexcept = default;
    IntfPtr(std::nullptr_t) noexcept {}
    // Takes a new reference.
    IntfPtr(T* p) noexcept : p_(p) {
        if (p_) p_->AddRef();
    }
    IntfPtr(const IntfPtr& o) noexcept : IntfPtr(o.p_) {}
    IntfPtr(IntfPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~IntfPtr() { Reset(); }
    IntfPtr& operator=(const IntfPtr& o) noexcept {
        IntfPtr(o).Swap(*this);
        return *this;
    }
    IntfPtr& operator=(IntfPtr&& o) noexcept {
        IntfPtr(std::move(o)).Swap(*this);
        return *this;
    }
    IntfPtr& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    // Adopts a reference that the caller already owns (as an out parameter gives it).
    static IntfPtr Attach(T* p) noexcept {
        IntfPtr r;
        r.p_ = p;
        return r;
    }
    // Hands the reference over to the caller.
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    void Reset() noexcept {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    // For an out parameter: releases what is held and gives the slot.
    T** Put() noexcept {
        Reset();
        return &p_;
    }
    void Swap(IntfPtr& o) noexcept { std::swap(p_, o.p_); }
    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator==(const IntfPtr& o) const noexcept { return p_ == o.p_; }

private:
    T* p_ = nullptr;
};

// The error for a failed interface call: carries the status.
class EOleSysError : public Exception {
public:
    EOleSysError(std::wstring message, HRESULT errorCode);
    HRESULT ErrorCode() const noexcept { return errorCode_; }
private:
    HRESULT errorCode_;
};

// Raises EOleSysError when status is a failure (negative), naming the call when given.
inline void OleCheck(HRESULT status, const wchar_t* call = nullptr);
[[noreturn]] void RaiseOleError(HRESULT status, const wchar_t* call);

inline void OleCheck(HRESULT status, const wchar_t* call) {
    if (status < 0) RaiseOleError(status, call);
}

}
