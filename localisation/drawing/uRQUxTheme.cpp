#include "localisation/drawing/uRQUxTheme.h"

#include <memory>

#include "foundation/uVsLogger.h"
#include "platform/rtl/DelayedLibrary.h"

namespace uRQUxTheme {

#define RQ_UXTHEME_DEFINE(Name) decltype(&::Name) Name = nullptr;
RQ_UXTHEME_ENTRY_POINTS(RQ_UXTHEME_DEFINE)
#undef RQ_UXTHEME_DEFINE

namespace {

// The unit's state from its start-up to its end.
struct TThemeLibrary {
    TVsCriticalSection lock;
    int32_t useCount = 0;
    bool resolved = false;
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

// Every use is taken back and every address forgotten; the next question loads the library again.
void ForgetThemeLibrary() noexcept {
    ClearEntryPoints();
    if (!library) return;
    TVsLockGuard guard(library->lock);
    library->useCount = 0;
    library->resolved = false;
    library->firstUseDone = false;
    library->loadedAtFirstUse = false;
}

// Loaded on first use like every other library the controls need, and freed with them by the plug-in's
// Finalize.
constinit rtl::TDelayedLibrary themeLibrary(L"uxtheme.dll", &ForgetThemeLibrary);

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
    if (!library->resolved) {
        if (HMODULE module = themeLibrary.Load()) {
            ResolveEntryPoints(module);
            library->resolved = true;
        }
    }
    return library->resolved;
}

void ReleaseThemeLibrary() {
    if (!library) return;
    TVsLockGuard guard(library->lock);
    if (library->useCount > 0) --library->useCount;
    if (library->resolved && library->useCount == 0) themeLibrary.Free();
}

bool IsThemingActive() {
    if (!library || !library->resolved) return false;
    return IsAppThemed && IsAppThemed() && IsThemeActive && IsThemeActive();
}

bool ThemesInUse() { return library && LoadedForTheUnit() && IsThemingActive(); }

UniqueTheme OpenTheme(HWND aWindow, const wchar_t* aClassList) {
    if (!ThemesInUse() || !OpenThemeData) return UniqueTheme();
    return UniqueTheme(OpenThemeData(aWindow, aClassList));
}

void InitializeThemeUnit() { library = std::make_unique<TThemeLibrary>(); }

void FinalizeThemeUnit() noexcept {
    if (!library) return;
    // Every use is taken back, but the library is not freed: this runs at the unload, under the loader
    // lock. The plug-in's Finalize has freed it already; one its host never finalized stays loaded.
    ClearEntryPoints();
    library.reset();
}

}  // namespace uRQUxTheme
