#pragma once
// What the library knows about the machine: version, platform, cores, memory, folders.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/SysUtils.h"

enum TVsPlatform { vspWindows31, vspWindows95, vspWindowsNT };
enum TVsArchitecture { vsaWin32, vsaWin64 };

class EVsSystemInfo : public rtl::Exception {
public:
    using Exception::Exception;
};

class TVsSystemInfo {
public:
    TVsSystemInfo();
    virtual ~TVsSystemInfo();
    TVsSystemInfo(const TVsSystemInfo&) = delete;
    TVsSystemInfo& operator=(const TVsSystemInfo&) = delete;

    uint32_t MajorVersion() const noexcept { return theMajorVersion; }
    uint32_t MinorVersion() const noexcept { return theMinorVersion; }
    uint32_t BuildNumber() const noexcept { return theBuildNumber; }
    TVsPlatform Platform() const noexcept { return thePlatform; }
    TVsArchitecture Architecture() const noexcept { return theArchitecture; }
    const std::wstring& Description() const noexcept { return theDescription; }
    int32_t NumberOfCPUs() const noexcept { return theNumberOfCPUs; }
    uint64_t TotalPhysicalMemory() const noexcept { return theTotalPhysicalMemory; }
    uint64_t TotalVirtualMemory() const noexcept { return theTotalVirtualMemory; }
    const OSVERSIONINFOW& OSVersionInfo() const noexcept { return theOSVersionInfo; }
    const SYSTEM_INFO& SystemInfo() const noexcept { return theSystemInfo; }

    // Computed on first reading and kept; each ends in a backslash.
    const std::wstring& AppDataPath();
    const std::wstring& LocalAppDataPath();
    const std::wstring& SystemPath();
    // Sum over the processors of MaxClockSpeed / 100 * NumberOfCores. A failing query raises once;
    // the value is then kept and never queried again.
    int32_t CpuSpeedIndex();

    // True when a running process's main module has the file name aName (ignoring case). The
    // process-status library is loaded at the first call; false when it cannot be.
    bool IsProcessRunning(const std::wstring& aName);

protected:
    // Calls aVisit with MaxClockSpeed (MHz) and NumberOfCores of every processor; errors raise.
    virtual void QueryProcessors(const std::function<void(uint32_t, uint32_t)>& aVisit);

private:
    OSVERSIONINFOW theOSVersionInfo{};
    SYSTEM_INFO theSystemInfo{};
    uint32_t theMajorVersion = 0;
    uint32_t theMinorVersion = 0;
    uint32_t theBuildNumber = 0;
    TVsPlatform thePlatform = vspWindowsNT;
    TVsArchitecture theArchitecture = vsaWin32;
    std::wstring theDescription;
    int32_t theNumberOfCPUs = 0;
    uint64_t theTotalPhysicalMemory = 0;
    uint64_t theTotalVirtualMemory = 0;
    std::wstring theAppDataPath;
    std::wstring theLocalAppDataPath;
    std::wstring theSystemPath;
    int32_t theCpuSpeedIndex = -1;
};

// The process-wide instance; null before the unit's initialisation and after its finalisation.
TVsSystemInfo* VsSystemInfo() noexcept;
// Creates the process-wide instance when none exists; true when this call created it.
bool CreateVsSystemInfo();
void FreeVsSystemInfo() noexcept;
// The unit's own initialisation: creates the instance when none exists and notes that it did;
// the finalisation frees it only in that case.
void InitializeSystemInfoUnit();
void FinalizeSystemInfoUnit() noexcept;
