#include "foundation/uVsModule.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/rtl/FileUtils.h"

namespace {

struct TModuleState {
    std::wstring ModuleName;
    float Scale = 1.0f;
    std::vector<IVsScalableForm*> Forms;
};

std::unique_ptr<TModuleState> state;

std::wstring ReadModuleName() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ReadModuleName), &self);
    return rtl::ModuleFileName(self);
}

TModuleState& State() {
    // Tests may use the unit without the library's start-up.
    if (!state) InitializeModuleUnit();
    return *state;
}

}

void InitializeModuleUnit() {
    if (state) return;
    auto s = std::make_unique<TModuleState>();
    s->ModuleName = ReadModuleName();
    state = std::move(s);
}

void FinalizeModuleUnit() { state.reset(); }

const std::wstring& GetModuleName() { return State().ModuleName; }

void GetProductVersion(const std::wstring& aFileName, uint16_t& aMajor, uint16_t& aMinor, uint16_t& aRelease,
                       uint16_t& aBuild) {
    aMajor = aMinor = aRelease = aBuild = 0;
    DWORD dummy = 0;
    DWORD size = GetFileVersionInfoSizeW(aFileName.c_str(), &dummy);
    if (size == 0) return;
    std::vector<uint8_t> data(size);
    if (!GetFileVersionInfoW(aFileName.c_str(), 0, size, data.data())) return;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info ||
        len < sizeof(VS_FIXEDFILEINFO))
        return;
    aMajor = HIWORD(info->dwFileVersionMS);
    aMinor = LOWORD(info->dwFileVersionMS);
    aRelease = HIWORD(info->dwFileVersionLS);
    aBuild = LOWORD(info->dwFileVersionLS);
}

float GetUiScale() { return State().Scale; }

void SetUiScale(float aScale) {
    TModuleState& s = State();
    // The host passes the factor: one that cannot scale anything is refused and the last valid one stays.
    if (!std::isfinite(aScale) || aScale <= 0.0f) return;
    if (aScale == s.Scale) return;
    s.Scale = aScale;
    // A form may unregister while rescaling; walk a copy.
    std::vector<IVsScalableForm*> forms = s.Forms;
    for (IVsScalableForm* f : forms)
        if (std::find(s.Forms.begin(), s.Forms.end(), f) != s.Forms.end()) f->ApplyScale();
}

void RegisterScalableForm(IVsScalableForm* aForm) { State().Forms.push_back(aForm); }

void UnregisterScalableForm(IVsScalableForm* aForm) {
    auto& forms = State().Forms;
    forms.erase(std::remove(forms.begin(), forms.end(), aForm), forms.end());
}
