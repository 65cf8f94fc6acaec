#include "foundation/uVsSystemInfo.h"

#include <objbase.h>
#include <wbemidl.h>

#include <cmath>
#include <vector>

#include "foundation/uVsWindows.h"
#include "platform/rtl/DelayedLibrary.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/Interfaced.h"
#include "platform/rtl/WideString.h"

namespace {

TVsSystemInfo* gSystemInfo = nullptr;
bool gCreatedByThisUnit = false;

// Only the process search needs it; the plug-in's Finalize frees it with the other first-use libraries.
constinit rtl::TDelayedLibrary processStatus(L"psapi.dll");

std::wstring EnvironmentVariable(const wchar_t* aName) {
    DWORD size = GetEnvironmentVariableW(aName, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    DWORD n = GetEnvironmentVariableW(aName, value.data(), size);
    if (n == 0 || n >= size) return {};
    value.resize(n);
    return value;
}

std::wstring ShellFolder(const wchar_t* aValueName) {
    TVsRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false)) return {};
    return registry.ReadStringDef(aValueName, L"");
}

std::wstring ExecutableFolder() { return rtl::ExtractFilePath(rtl::ModuleFileName(nullptr)); }

int32_t CountProcessorCores() {
    DWORD length = 0;
    if (GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &length))
        throw rtl::Exception(L"Unexpected success when querying buffer size.");
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) rtl::RaiseLastOSError(L"GetLogicalProcessorInformationEx");
    std::vector<uint8_t> buffer(length);
    auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
    if (!GetLogicalProcessorInformationEx(RelationProcessorCore, first, &length))
        rtl::RaiseLastOSError(L"GetLogicalProcessorInformationEx");
    int32_t count = 0;
    for (DWORD offset = 0; offset < length;) {
        auto* block = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + offset);
        if (block->Size == 0) throw rtl::Exception(L"Invalid processor information block size.");
        offset += block->Size;
        ++count;
    }
    return count;
}

// COM for the calling thread, initialised only for the duration of one use. A thread that the host
// already initialised in another apartment mode is used as it is.
class TComScope {
public:
    TComScope() {
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (hr == RPC_E_CHANGED_MODE) return;
        rtl::OleCheck(hr, L"CoInitializeEx");
        owned_ = true;
    }
    ~TComScope() {
        if (owned_) CoUninitialize();
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    bool owned_ = false;
};

class TVariant {
public:
    TVariant() noexcept { VariantInit(&v_); }
    ~TVariant() { VariantClear(&v_); }
    TVariant(const TVariant&) = delete;
    TVariant& operator=(const TVariant&) = delete;
    VARIANT* Put() noexcept {
        VariantClear(&v_);
        return &v_;
    }
    uint32_t AsUInt32(const wchar_t* aName) {
        VARIANT converted;
        VariantInit(&converted);
        HRESULT hr = VariantChangeType(&converted, &v_, 0, VT_UI4);
        if (FAILED(hr))
            throw EVsSystemInfo(rtl::Format(L"Win32_Processor.%s is not a number (0x%.8x)", {aName, static_cast<uint32_t>(hr)}));
        return converted.ulVal;
    }

private:
    VARIANT v_;
};

// MaxClockSpeed / 100 * NumberOfCores; nearbyint rounds halves to even in the default rounding mode.
int32_t CpuSpeedIndexTerm(uint32_t aMaxClockSpeed, uint32_t aNumberOfCores) {
    return static_cast<int32_t>(std::nearbyint(aMaxClockSpeed / 100.0 * aNumberOfCores));
}

}

TVsSystemInfo::TVsSystemInfo() {
    theOSVersionInfo.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&theOSVersionInfo)) rtl::RaiseLastOSError(L"GetVersionExW");
#pragma GCC diagnostic pop
    theMajorVersion = theOSVersionInfo.dwMajorVersion;
    theMinorVersion = theOSVersionInfo.dwMinorVersion;
    theBuildNumber = theOSVersionInfo.dwBuildNumber;
    switch (theOSVersionInfo.dwPlatformId) {
        case 0: thePlatform = vspWindows31; break;
        case 1: thePlatform = vspWindows95; break;
        case 2: thePlatform = vspWindowsNT; break;
        default: throw EVsSystemInfo(L"Unknown platform id!");
    }

    using TIsWow64Process = BOOL(WINAPI*)(HANDLE, BOOL*);
    auto isWow64Process = reinterpret_cast<TIsWow64Process>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    if (isWow64Process) {
        BOOL wow64 = FALSE;
        if (!isWow64Process(GetCurrentProcess(), &wow64)) throw rtl::Exception(L"Invalid handle");
        theArchitecture = wow64 ? vsaWin64 : vsaWin32;
    }

    theDescription.assign(theOSVersionInfo.szCSDVersion, wcsnlen(theOSVersionInfo.szCSDVersion, 128));
    theNumberOfCPUs = CountProcessorCores();

    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) {
        theTotalPhysicalMemory = memory.ullTotalPhys;
        theTotalVirtualMemory = memory.ullTotalVirtual;
    }
}

TVsSystemInfo::~TVsSystemInfo() = default;

namespace {

// The folder of the environment variable, else of the user's shell-folder value, else aFallback(); found once.
template <typename F>
const std::wstring& DataFolder(std::wstring& aFound, const wchar_t* aVariable, const wchar_t* aShellValue,
                               F aFallback) {
    if (aFound.empty()) {
        std::wstring path = EnvironmentVariable(aVariable);
        if (path.empty()) path = ShellFolder(aShellValue);
        if (path.empty()) path = aFallback();
        aFound = rtl::IncludeTrailingPathDelimiter(path);
    }
    return aFound;
}

}  // namespace

const std::wstring& TVsSystemInfo::AppDataPath() {
    return DataFolder(theAppDataPath, L"AppData", L"AppData", [] { return ExecutableFolder(); });
}

const std::wstring& TVsSystemInfo::LocalAppDataPath() {
    return DataFolder(theLocalAppDataPath, L"LocalAppData", L"Local AppData", [this] { return AppDataPath(); });
}

const std::wstring& TVsSystemInfo::SystemPath() {
    if (theSystemPath.empty()) {
        UINT size = GetSystemDirectoryW(nullptr, 0);
        if (size < 1)
            throw EVsSystemInfo(rtl::Format(L"GetSystemDirectory() failed with error %d!", {GetLastError()}));
        std::wstring path(size, L'\0');
        UINT n = GetSystemDirectoryW(path.data(), size);
        path.resize(n < size ? n : 0);
        theSystemPath = rtl::IncludeTrailingPathDelimiter(path);
    }
    return theSystemPath;
}

int32_t TVsSystemInfo::CpuSpeedIndex() {
    if (theCpuSpeedIndex < 0) {
        theCpuSpeedIndex = 0;
        QueryProcessors([this](uint32_t aClock, uint32_t aCores) { theCpuSpeedIndex += CpuSpeedIndexTerm(aClock, aCores); });
    }
    return theCpuSpeedIndex;
}

void TVsSystemInfo::QueryProcessors(const std::function<void(uint32_t, uint32_t)>& aVisit) {
    TComScope com;
    rtl::IntfPtr<IWbemLocator> locator;
    rtl::OleCheck(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                   reinterpret_cast<void**>(locator.Put())),
                  L"CoCreateInstance(WbemLocator)");
    rtl::IntfPtr<IWbemServices> services;
    rtl::WideString ns(L"root\\CIMV2");
    rtl::OleCheck(locator->ConnectServer(ns.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Put()),
                  L"IWbemLocator.ConnectServer");
    // The process-wide security is the host's business; set it on this proxy only.
    CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    rtl::WideString language(L"WQL");
    rtl::WideString query(L"SELECT * FROM Win32_Processor");
    rtl::IntfPtr<IEnumWbemClassObject> instances;
    rtl::OleCheck(services->ExecQuery(language.Get(), query.Get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                      nullptr, instances.Put()),
                  L"IWbemServices.ExecQuery");
    for (;;) {
        rtl::IntfPtr<IWbemClassObject> instance;
        ULONG returned = 0;
        HRESULT hr = instances->Next(static_cast<LONG>(WBEM_INFINITE), 1, instance.Put(), &returned);
        rtl::OleCheck(hr, L"IEnumWbemClassObject.Next");
        if (returned == 0) break;
        TVariant clock, cores;
        rtl::OleCheck(instance->Get(L"MaxClockSpeed", 0, clock.Put(), nullptr, nullptr), L"Win32_Processor.MaxClockSpeed");
        rtl::OleCheck(instance->Get(L"NumberOfCores", 0, cores.Put(), nullptr, nullptr), L"Win32_Processor.NumberOfCores");
        aVisit(clock.AsUInt32(L"MaxClockSpeed"), cores.AsUInt32(L"NumberOfCores"));
    }
}

bool TVsSystemInfo::IsProcessRunning(const std::wstring& aName) {
    const auto enumProcesses = processStatus.Proc<BOOL(WINAPI*)(DWORD*, DWORD, DWORD*)>("EnumProcesses");
    const auto enumProcessModules =
        processStatus.Proc<BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*)>("EnumProcessModules");
    const auto moduleFileName =
        processStatus.Proc<DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD)>("GetModuleFileNameExW");
    if (!enumProcesses || !enumProcessModules || !moduleFileName) return false;
    std::vector<DWORD> ids(1024);
    DWORD bytes = 0;
    if (!enumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes) || bytes < 4)
        return false;
    size_t count = bytes / sizeof(DWORD);
    if (count > ids.size()) count = ids.size();
    for (size_t i = 0; i < count; ++i) {
        rtl::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]));
        if (!process) continue;
        std::vector<HMODULE> modules(1024);
        DWORD needed = 0;
        if (!enumProcessModules(process.Get(), modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                                &needed) ||
            needed < sizeof(HMODULE))
            continue;
        wchar_t fileName[261] = {};
        DWORD length = moduleFileName(process.Get(), modules[0], fileName, 261);
        if (length == 0) continue;
        std::wstring fullName(fileName, wcsnlen(fileName, 261));
        OutputDebugStringW((L"  + " + fullName + L"\r\n").c_str());
        const std::wstring namePart = rtl::ExtractFileName(fullName);
        if (rtl::SameText(namePart, aName)) return true;
    }
    return false;
}

TVsSystemInfo* VsSystemInfo() noexcept { return gSystemInfo; }

bool CreateVsSystemInfo() {
    if (gSystemInfo) return false;
    gSystemInfo = new TVsSystemInfo();
    return true;
}

void FreeVsSystemInfo() noexcept {
    delete gSystemInfo;
    gSystemInfo = nullptr;
}

void InitializeSystemInfoUnit() {
    if (CreateVsSystemInfo()) gCreatedByThisUnit = true;
}

void FinalizeSystemInfoUnit() noexcept {
    if (gCreatedByThisUnit) FreeVsSystemInfo();
    gCreatedByThisUnit = false;
}
