#pragma once
// The process-wide application information: module, version, data directory, logger, code page.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/uVsCodePage.h"
#include "foundation/uVsLogger.h"
#include "foundation/uVsWindows.h"

namespace vcl {
class TForm;
}
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

class EVsApplicationInfo : public rtl::Exception {
public:
    using Exception::Exception;
};

// A file stream opened with the system's own creation arguments.
class TVsFileStream : public rtl::TFileStream {
public:
    // Raises EFCreateError when the file cannot be opened.
    TVsFileStream(const std::wstring& aFileName, DWORD aAccess, DWORD aShareMode, DWORD aDisposition, DWORD aFlags);
};

// Appends formatted lines in the system's ANSI code page; past 4 MiB the file becomes the one old log.
class TVsFileLogOutput : public TVsLogOutput {
public:
    explicit TVsFileLogOutput(std::wstring aFileName);
    void Print(const std::wstring& aMessage, TVsLogLevel aLevel) override;
    const std::wstring& FileName() const noexcept { return theFileName; }

    static constexpr int64_t RotationSize = 4 * 1024 * 1024;
    // "Log.txt" gives "Log.old.txt"; a name without extension gets ".old" appended.
    static std::wstring OldLogName(const std::wstring& aFileName);

private:
    void Rotate();

    std::wstring theFileName;
    std::unique_ptr<TVsFileStream> theFile;
};

// Sends the bare message to the debugger output.
class TVsDebugViewLogOutput : public TVsLogOutput {
public:
    TVsDebugViewLogOutput() : TVsLogOutput(false) {}
    void Print(const std::wstring& aMessage, TVsLogLevel aLevel) override;
};

class TVsApplicationInfo {
public:
    TVsApplicationInfo();
    virtual ~TVsApplicationInfo();
    TVsApplicationInfo(const TVsApplicationInfo&) = delete;
    TVsApplicationInfo& operator=(const TVsApplicationInfo&) = delete;

    const std::wstring& Name() const noexcept { return theName; }
    const std::wstring& Id() const noexcept { return theId; }
    void SetId(const std::wstring& aId) { theId = aId; }
    const std::wstring& AppPath() const noexcept { return theAppPath; }
    const std::wstring& ModuleName() const noexcept { return theModuleName; }
    const std::wstring& BaseVersion() const noexcept { return theBaseVersion; }
    uint16_t VersionMajor() const noexcept { return theVersionMajor; }
    uint16_t VersionMinor() const noexcept { return theVersionMinor; }
    uint16_t VersionRelease() const noexcept { return theVersionRelease; }
    uint16_t VersionBuild() const noexcept { return theVersionBuild; }
    const std::wstring& VersionSuffix() const noexcept { return theVersionSuffix; }
    TVsLogger& Log() noexcept { return *theLog; }
    TVsCodePage& CodePage() noexcept { return *theCodePage; }

    // The data directory (application-data folder, "Velmar\", the id, "\"), made on first request.
    const std::wstring& GetDataPath();
    bool GetDataPathWritable() const noexcept { return true; }
    void LogToFile();
    void LogToDebugView();

    // Raises unless a file can be created and written in Directory (made when missing).
    static void EnsureWritableDataDirectory(const std::wstring& Directory);
    // Opens in aReg the key aAppBaseRootKey\<version>[\aSubKey] of the running version, or else of the newest
    // older version whose key (holding aReqValue when that is given) exists; aVersion names the version opened.
    bool OpenAppRootKey(TVsRegistry& aReg, const std::wstring& aAppBaseRootKey, const std::wstring& aSubKey,
                        const std::wstring& aReqValue, std::wstring& aVersion);
    bool OpenAppRootKey(TVsRegistry& aReg, const std::wstring& aAppBaseRootKey, const std::wstring& aReqValue,
                        std::wstring& aVersion);
    bool OpenAppRootKey(TVsRegistry& aReg, const std::wstring& aAppBaseRootKey, std::wstring& aVersion);

    static void GetProductVersion(const std::wstring& aFileName, uint16_t& aMajor, uint16_t& aMinor, uint16_t& aRelease,
                                  uint16_t& aBuild);

    // Window placement under HKEY_CURRENT_USER\aRegKey\Window Sizes\<form name>, in pixels at 96 PPI.
    // Writes let registry errors pass; reads never raise and centre the form on its monitor when
    // nothing usable is stored.
    void SaveWindowRect(vcl::TForm* aForm, const std::wstring& aRegKey);
    void JustReadWindowRect(vcl::TForm* aForm, const std::wstring& aRegKey) noexcept;
    void JustReadWindowDims(vcl::TForm* aForm, const std::wstring& aRegKey) noexcept;
    // The key of the running version under aBaseRegKey, or else a copy of the newest older version's placements.
    void ReadWindowRect(vcl::TForm* aForm, const std::wstring& aBaseRegKey, bool aAllowMinimized) noexcept;

protected:
    // For tests that need a particular running version.
    void SetVersion(uint16_t aMajor, uint16_t aMinor, uint16_t aRelease, uint16_t aBuild);

private:
    std::wstring theName;
    std::wstring theId;
    std::wstring theDataPath;
    std::wstring theAppPath;
    uint16_t theVersionMajor = 0;
    uint16_t theVersionMinor = 0;
    uint16_t theVersionRelease = 0;
    uint16_t theVersionBuild = 0;
    std::wstring theVersionSuffix;
    std::wstring theModuleName;
    std::wstring theBaseVersion;
    std::unique_ptr<TVsLogger> theLog;
    std::unique_ptr<TVsCodePage> theCodePage;
};

// The process-wide instance; null outside the unit's initialisation and finalisation.
TVsApplicationInfo* VsApplicationInfo() noexcept;
// Creates the system information when none exists yet (noting that it did), then the application information.
void InitializeApplicationInfoUnit();
void FinalizeApplicationInfoUnit() noexcept;
