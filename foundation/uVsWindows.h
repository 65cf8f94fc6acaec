#pragma once
// Windows calls that need care, and the registry class with reads that fall back to defaults.
#include <windows.h>
#include <shlwapi.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/uVsError.h"
#include "platform/vcl/Registry.h"

// The class operations below replace the language-id macros, which would otherwise expand inside them.
#undef MAKELANGID
#undef PRIMARYLANGID
#undef SUBLANGID

class TVsWindows {
public:
    static bool TrackMouseEvent(TRACKMOUSEEVENT& aEventTrack);
    // Deletes aSubKey with all its descendants; a failure is stored in aError (when given).
    static bool SHDeleteKey(HKEY aKey, const std::wstring& aSubKey, TVsError* aError);

    static constexpr uint16_t PRIMARYLANGID(uint16_t aLgid) noexcept { return aLgid & 0x3FF; }
    static constexpr uint16_t SUBLANGID(uint16_t aLgid) noexcept { return aLgid >> 10; }
    static constexpr uint16_t MAKELANGID(uint16_t aPrimaryLanguage, uint16_t aSubLanguage) noexcept {
        return static_cast<uint16_t>((aSubLanguage << 10) | aPrimaryLanguage);
    }

    // True when aWindow is the foreground window afterwards.
    static bool ForceForegroundWindow(HWND aWindow);

    // The names report failures through aError (when given) and give the empty text then.
    static std::wstring GetUserGUID(TVsError* aError);
    static std::wstring GetUserName(TVsError* aError);
    static std::wstring GetComputerName(TVsError* aError);

    // False when the system offers no SetLayeredWindowAttributes.
    static bool SetLayeredWindowAttributes(HWND Hwnd, COLORREF crKey, uint8_t bAlpha, uint32_t dwFlags);
};

// Resolves SetLayeredWindowAttributes from the already loaded USER32 (it is looked up, never loaded).
void InitializeWindowsUnit() noexcept;
void FinalizeWindowsUnit() noexcept;

class TVsRegistry : public vcl::TRegistry {
public:
    using vcl::TRegistry::TRegistry;

    // The value in the current key, or aDefault when it is missing or cannot be read as that type.
    int32_t ReadIntegerDef(std::wstring_view aKey, int32_t aDefault) const noexcept;
    long double ReadFloatDef(std::wstring_view aKey, long double aDefault) const noexcept;
    bool ReadBoolDef(std::wstring_view aKey, bool aDefault) const noexcept;
    std::wstring ReadStringDef(std::wstring_view aKey, const std::wstring& aDefault) const;
    int64_t ReadInt64Def(std::wstring_view aKey, int64_t aDefault) const noexcept;

    // A key beginning with a backslash is taken from the root key, any other from the current key.
    bool DeleteTree(std::wstring_view aKey);

    // Opens the key of the running version under aAppBaseRootKey, else that of the newest older version.
    // aVersion gives the name of the opened version ("major.minor"); false when there is none.
    bool OpenAppRootKey(std::wstring_view aAppBaseRootKey, std::wstring& aVersion);
    // The same for a given running version.
    bool OpenAppRootKey(std::wstring_view aAppBaseRootKey, std::wstring& aVersion, uint16_t aMajor, uint16_t aMinor);
};
