#include "foundation/uVsWindows.h"

#define SECURITY_WIN32
#include <secext.h>

#include <optional>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsModule.h"
#include "platform/rtl/DelayedLibrary.h"

namespace {

using TSetLayeredWindowAttributes = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
TSetLayeredWindowAttributes setLayeredWindowAttributes = nullptr;

// Loaded on first use: the start of the library never asks for a user name or deletes a key tree.
constinit rtl::TDelayedLibrary security(L"secur32.dll");
constinit rtl::TDelayedLibrary shellLight(L"shlwapi.dll");

BOOLEAN UserNameExW(EXTENDED_NAME_FORMAT aFormat, LPWSTR aBuffer, PULONG aSize) {
    const auto call = security.Proc<decltype(&::GetUserNameExW)>("GetUserNameExW");
    return call && call(aFormat, aBuffer, aSize);
}

BOOLEAN UserNameExA(EXTENDED_NAME_FORMAT aFormat, LPSTR aBuffer, PULONG aSize) {
    const auto call = security.Proc<decltype(&::GetUserNameExA)>("GetUserNameExA");
    return call && call(aFormat, aBuffer, aSize);
}

std::wstring BufferText(const wchar_t* buffer, size_t capacity) {
    return std::wstring(buffer, wcsnlen(buffer, capacity));
}

void StoreResult(bool ok, TVsError* aError) {
    if (!aError) return;
    if (ok)
        aError->SetOK();
    else
        aError->SetWindowsLastError();
}

// "major.minor" with two whole numbers that fit 16 bits; anything else is not a version.
std::optional<std::pair<uint16_t, uint16_t>> ParseVersion(std::wstring_view name) {
    auto number = [](std::wstring_view s) -> std::optional<uint16_t> {
        if (s.empty() || s.size() > 5) return std::nullopt;
        uint32_t v = 0;
        for (wchar_t c : s) {
            if (c < L'0' || c > L'9') return std::nullopt;
            v = v * 10 + static_cast<uint32_t>(c - L'0');
        }
        if (v > 0xFFFF) return std::nullopt;
        return static_cast<uint16_t>(v);
    };
    size_t dot = name.find(L'.');
    if (dot == std::wstring_view::npos) return std::nullopt;
    auto major = number(name.substr(0, dot));
    auto minor = number(name.substr(dot + 1));
    if (!major || !minor) return std::nullopt;
    return std::make_pair(*major, *minor);
}

}  // namespace

void InitializeWindowsUnit() noexcept {
    if (HMODULE user32 = GetModuleHandleW(L"USER32.DLL"))
        setLayeredWindowAttributes =
            reinterpret_cast<TSetLayeredWindowAttributes>(
            reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
}

void FinalizeWindowsUnit() noexcept {
    setLayeredWindowAttributes = nullptr;
}

bool TVsWindows::TrackMouseEvent(TRACKMOUSEEVENT& aEventTrack) { return ::TrackMouseEvent(&aEventTrack) != 0; }

bool TVsWindows::SHDeleteKey(HKEY aKey, const std::wstring& aSubKey, TVsError* aError) {
    const auto deleteKey = shellLight.Proc<decltype(&::SHDeleteKeyW)>("SHDeleteKeyW");
    const LSTATUS rc = deleteKey ? deleteKey(aKey, aSubKey.c_str()) : static_cast<LSTATUS>(GetLastError());
    if (rc == ERROR_SUCCESS) return true;
    if (aError) aError->SetWindowsError(static_cast<uint32_t>(rc));
    return false;
}

bool TVsWindows::ForceForegroundWindow(HWND aWindow) {
    if (IsIconic(aWindow)) ShowWindow(aWindow, SW_RESTORE);
    if (GetForegroundWindow() == aWindow) return true;

    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    const bool attachable =
        (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 4) ||
        (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
         (version.dwMajorVersion > 4 || (version.dwMajorVersion == 4 && version.dwMinorVersion > 0)));
    if (attachable) {
        DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
        DWORD windowThread = GetWindowThreadProcessId(aWindow, nullptr);
        bool inFront = false;
        if (AttachThreadInput(windowThread, foregroundThread, TRUE)) {
            BringWindowToTop(aWindow);
            SetForegroundWindow(aWindow);
            AttachThreadInput(windowThread, foregroundThread, FALSE);
            inFront = GetForegroundWindow() == aWindow;
        }
        if (!inFront) {
            DWORD timeout = 0;
            SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
            SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
            BringWindowToTop(aWindow);
            SetForegroundWindow(aWindow);
            SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(timeout)),
                                  SPIF_SENDCHANGE);
        }
    } else {
        BringWindowToTop(aWindow);
        SetForegroundWindow(aWindow);
    }
    return GetForegroundWindow() == aWindow;
}

std::wstring TVsWindows::GetUserGUID(TVsError* aError) {
    std::wstring result;
    wchar_t wide[512] = {};
    ULONG size = 512;
    if (UserNameExW(NameUniqueId, wide, &size) && wide[0] != L'\0') result = BufferText(wide, 512);

    bool emptyAnsi = false;
    if (result.empty()) {
        char ansi[512] = {};
        size = 512;
        if (UserNameExA(NameUniqueId, ansi, &size)) {
            const size_t len = strnlen(ansi, 512);
            if (len > 0) {
                result = rtl::AnsiToWide(std::string_view(ansi, len));
            } else {
                emptyAnsi = true;
            }
        }
    }

    if (aError) {
        if (!result.empty())
            aError->SetOK();
        else if (emptyAnsi)
            aError->SetError(vseFailed);
        else
            aError->SetWindowsLastError();
    }
    return result;
}

std::wstring TVsWindows::GetUserName(TVsError* aError) {
    wchar_t buffer[512] = {};
    ULONG size = 512;
    bool ok = UserNameExW(NameSamCompatible, buffer, &size) != 0;
    std::wstring result = ok ? BufferText(buffer, 512) : std::wstring();
    StoreResult(ok, aError);
    return result;
}

std::wstring TVsWindows::GetComputerName(TVsError* aError) {
    wchar_t buffer[512] = {};
    DWORD size = 512;
    bool ok = ::GetComputerNameW(buffer, &size) != 0;
    std::wstring result = ok ? BufferText(buffer, 512) : std::wstring();
    StoreResult(ok, aError);
    return result;
}

bool TVsWindows::SetLayeredWindowAttributes(HWND Hwnd, COLORREF crKey, uint8_t bAlpha, uint32_t dwFlags) {
    if (!setLayeredWindowAttributes) return false;
    return setLayeredWindowAttributes(Hwnd, crKey, bAlpha, dwFlags) != 0;
}

namespace {

// A value's reading, or aDefault when the value is missing or unreadable.
template <typename T, typename F>
T ValueOr(const TVsRegistry& aRegistry, std::wstring_view aKey, T aDefault, F aRead) noexcept {
    try {
        if (aRegistry.ValueExists(aKey)) return aRead();
    } catch (...) {
    }
    return aDefault;
}

}  // namespace

int32_t TVsRegistry::ReadIntegerDef(std::wstring_view aKey, int32_t aDefault) const noexcept {
    return ValueOr(*this, aKey, aDefault, [&] { return ReadInteger(aKey); });
}

long double TVsRegistry::ReadFloatDef(std::wstring_view aKey, long double aDefault) const noexcept {
    return ValueOr(*this, aKey, aDefault, [&] { return ReadFloat(aKey); });
}

bool TVsRegistry::ReadBoolDef(std::wstring_view aKey, bool aDefault) const noexcept {
    return ValueOr(*this, aKey, aDefault, [&] { return ReadBool(aKey); });
}

std::wstring TVsRegistry::ReadStringDef(std::wstring_view aKey, const std::wstring& aDefault) const {
    try {
        if (ValueExists(aKey)) return ReadString(aKey);
    } catch (const rtl::Exception&) {
    }
    return aDefault;
}

int64_t TVsRegistry::ReadInt64Def(std::wstring_view aKey, int64_t aDefault) const noexcept {
    return ValueOr(*this, aKey, aDefault, [&] { return ReadInt64(aKey); });
}

bool TVsRegistry::DeleteTree(std::wstring_view aKey) {
    HKEY base = CurrentKey() ? CurrentKey() : RootKey();
    if (!aKey.empty() && aKey.front() == L'\\') {
        aKey.remove_prefix(1);
        base = RootKey();
    }
    return TVsWindows::SHDeleteKey(base, std::wstring(aKey), nullptr);
}

bool TVsRegistry::OpenAppRootKey(std::wstring_view aAppBaseRootKey, std::wstring& aVersion) {
    if (TVsApplicationInfo* app = VsApplicationInfo())
        return OpenAppRootKey(aAppBaseRootKey, aVersion, app->VersionMajor(), app->VersionMinor());
    // Before the library's start-up: the module's own version.
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    GetProductVersion(GetModuleName(), major, minor, release, build);
    return OpenAppRootKey(aAppBaseRootKey, aVersion, major, minor);
}

bool TVsRegistry::OpenAppRootKey(std::wstring_view aAppBaseRootKey, std::wstring& aVersion, uint16_t aMajor,
                                 uint16_t aMinor) {
    aVersion = std::to_wstring(aMajor) + L"." + std::to_wstring(aMinor);
    if (!OpenKey(aAppBaseRootKey, false)) return false;
    if (OpenKey(aVersion, false)) return true;

    // A failed open leaves the application key current.
    rtl::TStringList names;
    GetKeyNames(names);
    // Versions compare as numbers (10.0 is newer than 9.0); names that are no version are skipped.
    const uint32_t running = (uint32_t{aMajor} << 16) | aMinor;
    std::optional<uint32_t> best;
    std::wstring bestName;
    for (const auto& name : names) {
        auto v = ParseVersion(name);
        if (!v) continue;
        uint32_t value = (uint32_t{v->first} << 16) | v->second;
        if (value < running && (!best || value > *best)) {
            best = value;
            bestName = name;
        }
    }
    if (!best || !OpenKey(bestName, false)) return false;
    aVersion = bestName;
    return true;
}
