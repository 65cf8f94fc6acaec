/*
 * Keeps the machine description in plain fields and expands the shared field list into accessors
 * and a copier. Copy and Assign both run through AssignFrom, which reads the source only through
 * its interface, so the source may be any implementation, including the host's. Errors are C++
 * exceptions inside and become a status at each interface method that can raise one.
 */
#include "Plugins/Torvel/uKvPlotterInfo.h"

#include <memory>

TKvPlotterInfo::TKvPlotterInfo() = default;

// The unique_ptr deletes the partly filled object if a getter of aOther fails. On success
// release() gives up that ownership, so the caller becomes responsible for the raw pointer.
TKvPlotterInfo* TKvPlotterInfo::Copy(IKvPlotterInfo* aOther) {
    auto info = std::make_unique<TKvPlotterInfo>();
    info->AssignFrom(aOther);
    return info.release();
}

// Both identifiers give the same IKvPlotterInfo pointer, which COM needs for comparing object
// identity. Any other identifier returns false and leaves out unwritten.
bool TKvPlotterInfo::GetInterface(REFIID iid, void** out) noexcept {
    if (IsEqualIID(iid, IID_IKvPlotterInfo) || IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IKvPlotterInfo*>(this);
        return true;
    }
    return false;
}

// A getter given a null pointer throws inside SafeCall, so the host receives a failing status and
// not a C++ exception. A setter stores the value without a range check and cannot fail.
#define KV_PLOTTER_IMPLEMENT(Name, Type)                                       \
    HRESULT TKvPlotterInfo::Get##Name(Type* aValue) {                          \
        return rtl::SafeCall([&] {                                             \
            if (!aValue) throw rtl::EArgumentException(L"Get" #Name);          \
            *aValue = the##Name;                                               \
        });                                                                    \
    }                                                                          \
    HRESULT TKvPlotterInfo::Set##Name(Type aValue) {                           \
        the##Name = aValue;                                                    \
        return S_OK;                                                           \
    }
KV_PLOTTER_FIELDS(KV_PLOTTER_IMPLEMENT)
#undef KV_PLOTTER_IMPLEMENT

HRESULT TKvPlotterInfo::Assign(IKvPlotterInfo* aSource) {
    // AssignFrom throws on a null or failing source, and SafeCall turns that into the status
    // returned to the host.
    return rtl::SafeCall([&] { AssignFrom(aSource); });
}

// Field by field in order, straight into the fields: a failure part way keeps what was copied.
void TKvPlotterInfo::AssignFrom(IKvPlotterInfo* aSource) {
    if (!aSource) throw rtl::EArgumentException(L"No plotter information to copy from.");
// The value goes through a local first, so a getter that fails leaves its own field as it was.
#define KV_PLOTTER_COPY(Name, Type)                                          \
    {                                                                        \
        Type value{};                                                        \
        rtl::OleCheck(aSource->Get##Name(&value), L"IKvPlotterInfo.Get" #Name); \
        the##Name = value;                                                   \
    }
    KV_PLOTTER_FIELDS(KV_PLOTTER_COPY)
#undef KV_PLOTTER_COPY
}
