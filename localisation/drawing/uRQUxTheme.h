#pragma once
// The visual-styles library ("uxtheme.dll"), loaded from the system folder on first use and never
// linked: its entry points, and whether the controls should draw through it.
#include <windows.h>

#include <uxtheme.h>

#include "platform/rtl/Handles.h"

#define RQ_UXTHEME_ENTRY_POINTS(X)                                                                          \
    X(OpenThemeData) X(CloseThemeData) X(DrawThemeBackground) X(DrawThemeText)                              \
    X(GetThemeBackgroundContentRect) X(GetThemePartSize) X(GetThemeTextExtent) X(GetThemeTextMetrics)       \
    X(GetThemeBackgroundRegion) X(HitTestThemeBackground) X(DrawThemeEdge) X(DrawThemeIcon)                 \
    X(IsThemePartDefined) X(IsThemeBackgroundPartiallyTransparent) X(GetThemeColor) X(GetThemeMetric)      \
    X(GetThemeString) X(GetThemeBool) X(GetThemeInt) X(GetThemeEnumValue) X(GetThemePosition)               \
    X(GetThemeFont) X(GetThemeRect) X(GetThemeMargins) X(GetThemeIntList) X(GetThemePropertyOrigin)         \
    X(SetWindowTheme) X(GetThemeFilename) X(GetThemeSysColor) X(GetThemeSysColorBrush) X(GetThemeSysBool)   \
    X(GetThemeSysSize) X(GetThemeSysFont) X(GetThemeSysString) X(GetThemeSysInt) X(IsThemeActive)           \
    X(IsAppThemed) X(GetWindowTheme) X(EnableThemeDialogTexture) X(IsThemeDialogTextureEnabled)             \
    X(GetThemeAppProperties) X(SetThemeAppProperties) X(GetCurrentThemeName)                                \
    X(GetThemeDocumentationProperty) X(DrawThemeParentBackground) X(EnableTheming)

namespace uRQUxTheme {

// One variable per entry point, with the system's own signature; empty while the library is not
// loaded or lacks the name.
#define RQ_UXTHEME_DECLARE(Name) extern decltype(&::Name) Name;
RQ_UXTHEME_ENTRY_POINTS(RQ_UXTHEME_DECLARE)
#undef RQ_UXTHEME_DECLARE

// Counts one use and loads the library when none is held; true when it is held. False before the
// unit's start-up and after its end.
bool LoadThemeLibrary();
// Takes one use back; the last one frees the library and empties the entry points.
void ReleaseThemeLibrary();
// The library is held, the application is themed and a theme is active.
bool IsThemingActive();
// What the controls ask before they draw: asked anew at each use, so a change of the system's theme
// shows at the next paint. The first question loads the library for the unit.
bool ThemesInUse();

// A theme a control opened: closed through the library when it goes, so that no control holds a
// raw theme handle it might forget. Empty when themes are not in use.
inline void CloseTheme(HTHEME aTheme) noexcept {
    if (CloseThemeData) CloseThemeData(aTheme);
}
RTL_HANDLE_TRAITS(ThemeTraits, HTHEME, CloseTheme, nullptr);
using UniqueTheme = rtl::UniqueHandle<ThemeTraits>;
// The theme of aWindow for aClassList (OpenThemeData), or none while themes are not in use.
UniqueTheme OpenTheme(HWND aWindow, const wchar_t* aClassList);

// Unit start-up: the lock only; loading waits for the first question, away from the loader lock.
// The library is one of the first-use libraries (rtl::TDelayedLibrary): the plug-in's Finalize frees
// it with the others, which takes back every use, and the next question loads it again.
void InitializeThemeUnit();
// Unit end: takes back every use not yet released and frees the lock, but not the library, since it
// runs at the unload.
void FinalizeThemeUnit() noexcept;

}  // namespace uRQUxTheme
