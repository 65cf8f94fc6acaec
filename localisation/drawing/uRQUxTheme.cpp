#include "localisation/drawing/uRQUxTheme.h"

#include <memory>
#include <string>

#include "foundation/uVsLogger.h"
#include "platform/rtl/Handles.h"

namespace uRQUxTheme {

#define RQ_UXTHEME_DEFINE(Name) decltype(&::Name) Name = nullptr;
RQ_UXTHEME_ENTRY_POINTS(RQ_UXTHEME_DEFINE)
#undef RQ_UXTHEME_DEFINE

namespace {

// The unit's state from its start-up to its end.
struct TThemeLibrary {
    TVsCriticalSection lock;
    rtl::UniqueModule handle;
    int32_t useCount = 0;
    bool firstUseDone = false;
    // The result of the unit's own load at the first question.
    bool loadedAtFirstUse = false;
};

std::unique_ptr<TThemeLibrary> library;

void ResolveEntryPoints(HMODULE aModule) noexcept {
#define RQ_UXTHEME_RESOLVE(Name) \
    Name = reinterpret_cast<decltype(Name)>(reinterpret_cast<void (*)()>(GetProcAddress(aModule, #Name)));
    RQ_UXTHEME_ENTRY_POINTS(RQ_UXTHEME_RESOLVE)
#undef RQ_UXTHEME_RESOLVE
}

void ClearEntryPoints() noexcept {
#define RQ_UXTHEME_CLEAR(Name) Name = nullptr;
    RQ_UXTHEME_ENTRY_POINTS(RQ_UXTHEME_CLEAR)
#undef RQ_UXTHEME_CLEAR
}

// From the system folder: a copy planted beside the host or in its working folder is never taken.
HMODULE LoadFromSystemFolder() {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    return LoadLibraryW((std::wstring(folder, n) + L"\\uxtheme.dll").c_str());
}

bool LoadedForTheUnit() {
    TVsLockGuard guard(library->lock);
    if (!library->firstUseDone) {
        library->firstUseDone = true;
        library->loadedAtFirstUse = LoadThemeLibrary();
    }
    return library->loadedAtFirstUse;
}

}  // namespace

bool LoadThemeLibrary() {
    if (!library) return false;
    TVsLockGuard guard(library->lock);
    ++library->useCount;
    if (!library->handle) {
        library->handle.Reset(LoadFromSystemFolder());
        if (library->handle) ResolveEntryPoints(library->handle.Get());
    }
    return library->handle.Valid();
}

void ReleaseThemeLibrary() {
    if (!library) return;
    TVsLockGuard guard(library->lock);
    if (library->useCount > 0) --library->useCount;
    if (library->handle && library->useCount == 0) {
        ClearEntryPoints();
        library->handle.Reset();
    }
}

bool IsThemingActive() {
    if (!library || !library->handle) return false;
    return IsAppThemed && IsAppThemed() && IsThemeActive && IsThemeActive();
}

bool ThemesInUse() { return library && LoadedForTheUnit() && IsThemingActive(); }

void ReleaseThemeLibraryBeforeUnload() noexcept {
    if (!library) return;
    TVsLockGuard guard(library->lock);
    library->useCount = 0;
    library->firstUseDone = false;
    library->loadedAtFirstUse = false;
    ClearEntryPoints();
    library->handle.Reset();
}

void InitializeThemeUnit() { library = std::make_unique<TThemeLibrary>(); }

void FinalizeThemeUnit() noexcept {
    if (!library) return;
    while (library->useCount > 0) ReleaseThemeLibrary();
    library.reset();
}

}  // namespace uRQUxTheme
