/*
 * Keeps one process-wide object with the application's path, version, log and data folder, and
 * stores the placement of windows in the registry. InitializeApplicationInfoUnit creates it, with
 * the system information if that does not exist yet, and FinalizeApplicationInfoUnit frees both in
 * reverse. The application id must be set before the data path is first asked for, and so before
 * logging to a file. Placements are saved at 96 dots an inch under the form's name; reading scales
 * them to the density in use and centres the form when nothing can be applied. Settings of an
 * older version are found by searching the version keys downwards from the running one.
 */
#include "foundation/uVsApplicationInfo.h"

#include <objbase.h>

#include <optional>
#include <string_view>
#include <utility>

#include "foundation/uVsModule.h"
#include "foundation/uVsSystemInfo.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"

namespace {

TVsApplicationInfo* gApplicationInfo = nullptr;
// Set only when this unit created the system information itself, so that finalizing does not free
// one that another unit owns.
bool gCreatedSystemInfo = false;

// Accepts "C:\data", "C:/data" and "\\server\share". "C:data" and "\data" are refused, since they
// depend on the current directory or drive.
bool IsAbsolutePath(const std::wstring& aPath) {
    if (aPath.size() >= 3 && iswalpha(aPath[0]) && aPath[1] == L':' && (aPath[2] == L'\\' || aPath[2] == L'/'))
        return true;
    return aPath.size() >= 3 && aPath[0] == L'\\' && aPath[1] == L'\\';
}

// Nine digits at most keep the value at or below 999999999, so the int cannot overflow. Signs,
// blanks and empty text are refused.
std::optional<int> StrictNumber(std::wstring_view aText) {
    if (aText.empty() || aText.size() > 9) return std::nullopt;
    int value = 0;
    for (wchar_t c : aText) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    return value;
}

// "major.minor"; anything else gives nullopt.
std::optional<std::pair<int, int>> ParseVersion(const std::wstring& aName) {
    // Splitting at the first dot makes "10.2" the pair 10 and 2, while "1.2.3" fails because its
    // second part, "2.3", is not a plain number.
    size_t dot = aName.find(L'.');
    if (dot == std::wstring::npos) return std::nullopt;
    auto major = StrictNumber(std::wstring_view(aName).substr(0, dot));
    auto minor = StrictNumber(std::wstring_view(aName).substr(dot + 1));
    if (!major || !minor) return std::nullopt;
    return std::make_pair(*major, *minor);
}

// Registry access of the placement reads and of the save.
constexpr REGSAM kPlacementRead = 0x2001F;
constexpr REGSAM kPlacementWrite = 0x20006;
// The key of a form's placement and the transfer between versions in ReadWindowRect are both built
// from this name, so the two must keep using the same one.
const wchar_t kWindowSizes[] = L"Window Sizes";

// A stored value that cannot be used counts as missing, as one that ReadInteger cannot read (absent,
// not a DWORD) does.
struct EPlacementMissing {};

// Value x aPPI / 96 (MulDiv's rounding); a result outside 32 bits counts as missing.
int FromStored(int32_t aValue, int aPPI) {
    // Doubling the product and adding or taking away 96 before dividing by 192 rounds halves away
    // from zero: 2 at 120 dpi is 2.5 and gives (480 + 96) / 192 = 3, and -2 gives -3. The 64-bit
    // product cannot overflow before the range is checked.
    int64_t scaled = (int64_t(aValue) * aPPI * 2 + (aValue < 0 ? -96 : 96)) / 192;
    if (scaled < INT32_MIN || scaled > INT32_MAX) throw EPlacementMissing{};
    return static_cast<int>(scaled);
}

RECT WorkAreaNearest(vcl::TForm* aForm) {
    return vcl::Screen->MonitorFromWindow(aForm->Handle()).WorkareaRect;
}

// This is the last resort of the placement reads, which must not throw, so an error here leaves
// the form where it is.
void CentreOnMonitor(vcl::TForm* aForm) noexcept {
    try {
        RECT work = WorkAreaNearest(aForm);
        int left = work.left + (work.right - work.left - aForm->Width()) / 2;
        int top = work.top + (work.bottom - work.top - aForm->Height()) / 2;
        aForm->SetBounds(left, top, aForm->Width(), aForm->Height());
    } catch (...) {
    }
}

// Keeps a window of that size from lying wholly beside the work area; its top left stays on it too,
// so a window larger than the area keeps its caption reachable.
void ClampToWorkArea(LONG& aLeft, LONG& aTop, int aWidth, int aHeight, const RECT& aWork) noexcept {
    // With a work area from 0 to 1920 and a width of 800, a left of -900 becomes 0 and one of 2000
    // becomes 1120. A left of -500 stays, as 300 pixels remain visible.
    if (aLeft + aWidth < aWork.left) aLeft = aWork.left;
    if (aLeft >= aWork.right) aLeft = aWork.right - aWidth;
    if (aTop + aHeight < aWork.top) aTop = aWork.top;
    if (aTop >= aWork.bottom) aTop = aWork.bottom - aHeight;
    // Has to follow the two steps above: a window 2500 wide at 2000 is first moved to 1920 - 2500
    // = -580, and only this step brings its left edge back to 0.
    if (aLeft < aWork.left && aLeft + aWidth > aWork.left && aWidth > aWork.right - aWork.left) aLeft = aWork.left;
    if (aTop < aWork.top && aTop + aHeight > aWork.top && aHeight > aWork.bottom - aWork.top) aTop = aWork.top;
}

// Rect restores position and size; Dims restores the size alone and leaves the form at its present
// position.
enum class TPlacementRead { Rect, Dims };

// Reads the placement in the open key of aReg; false when nothing was applied because the state read was 0
// and a value was missing, so the caller centres the form.
bool ApplyPlacement(TVsRegistry& aReg, vcl::TForm* aForm, TPlacementRead aWhat, bool aAllowMinimized) {
    // Declared outside the try block because the handler needs it: it stays 0 when the state
    // itself could not be read.
    int32_t state = 0;
    try {
        state = aReg.ReadInteger(L"WindowState");
        if (state == 2) {
            // Posted, so the form is maximized once its messages are handled. The stored bounds
            // are not read in this case.
            PostMessageW(aForm->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            return true;
        }
        if (state != 0) {
            // A stored minimized state that is not allowed still counts as applied: the form keeps
            // its own bounds and is not centred.
            if (aAllowMinimized && state == 1) aForm->SetWindowState(vcl::wsMinimized);
            return true;
        }
        const bool sizeable = aForm->IsSizeable();
        const int32_t storedWidth = aReg.ReadInteger(L"Width");
        const int32_t storedHeight = aReg.ReadInteger(L"Height");
        // Thrown to the handler below, where the state is still 0, so the result is false and the
        // form gets centred.
        if (storedWidth <= 0 || storedHeight <= 0) throw EPlacementMissing{};
        if (aWhat == TPlacementRead::Dims) {
            aForm->SetWindowState(vcl::wsNormal);
            if (sizeable) {
                const int ppi = aForm->PixelsPerInch();
                aForm->SetBounds(aForm->Left(), aForm->Top(), FromStored(storedWidth, ppi), FromStored(storedHeight, ppi));
            }
            return true;
        }
        // The stored values are all read before the form is first changed, so a missing one leaves
        // it untouched for the centring.
        POINT centre{aReg.ReadInteger(L"Monitor Center X"), aReg.ReadInteger(L"Monitor Center Y")};
        const int32_t storedLeft = aReg.ReadInteger(L"Left");
        const int32_t storedTop = aReg.ReadInteger(L"Top");
        // A monitor that is gone gives way to the nearest one that exists.
        vcl::TMonitor monitor = vcl::Screen->MonitorFromPoint(centre);
        aForm->SetWindowState(vcl::wsNormal);
        // The density of the target monitor is used, not that of the form, which may still be on
        // another one. A stored left of 960 becomes 1440 at 144 dpi.
        const int ppi = monitor.PixelsPerInch;
        int left = FromStored(storedLeft, ppi), top = FromStored(storedTop, ppi);
        // For a form of fixed size these are only estimates of its size on the target monitor,
        // used for the clamping; SetBounds below gets its current size.
        int width = sizeable ? FromStored(storedWidth, ppi) : MulDiv(aForm->Width(), ppi, aForm->PixelsPerInch());
        int height = sizeable ? FromStored(storedHeight, ppi) : MulDiv(aForm->Height(), ppi, aForm->PixelsPerInch());
        // The window is made before the form is placed; a form's is never a child window, so the bounds
        // are screen coordinates.
        aForm->Handle();
        // A POINT holds LONG values, which ClampToWorkArea can change through its references.
        POINT p{left, top};
        ClampToWorkArea(p.x, p.y, width, height, monitor.WorkareaRect);
        if (sizeable)
            aForm->SetBounds(p.x, p.y, width, height);
        else
            aForm->SetBounds(p.x, p.y, aForm->Width(), aForm->Height());
        return true;
    } catch (...) {
        // A failure after a non-zero state was read still reports success, so the form is not
        // centred over a state that may have been set.
        return state != 0;
    }
}

// The form's name is the last part, so forms sharing a name under one key share a placement.
// Callers pass the key without a leading backslash: "Software\App\2.1" and "Main" give
// "\Software\App\2.1\Window Sizes\Main".
std::wstring PlacementKey(const std::wstring& aRegKey, vcl::TForm* aForm) {
    return L"\\" + aRegKey + L"\\" + kWindowSizes + L"\\" + aForm->Name();
}

std::wstring NewGuidText() {
    GUID guid;
    HRESULT hr = CoCreateGuid(&guid);
    if (FAILED(hr)) throw rtl::EOSError(L"CoCreateGuid failed", static_cast<unsigned long>(hr));
    // The text with its braces takes 38 characters and a terminator, so 40 are enough.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

}

namespace {

// A free function, so the file can be opened while the base class of TVsFileStream is being
// initialized. A failure throws before any stream exists.
rtl::UniqueFile CreateFileHandle(const std::wstring& aFileName, DWORD aAccess, DWORD aShareMode, DWORD aDisposition,
                              DWORD aFlags) {
    rtl::UniqueFile file(CreateFileW(aFileName.c_str(), aAccess, aShareMode, nullptr, aDisposition, aFlags, nullptr));
    if (!file) throw rtl::EFCreateError(rtl::Format(L"Failed to create file \"%s\"!", {aFileName}));
    return file;
}

}  // namespace

TVsFileStream::TVsFileStream(const std::wstring& aFileName, DWORD aAccess, DWORD aShareMode, DWORD aDisposition,
                             DWORD aFlags)
    : TFileStream(CreateFileHandle(aFileName, aAccess, aShareMode, aDisposition, aFlags), aFileName) {}

// Only the name is kept here; the file is opened by the first message.
TVsFileLogOutput::TVsFileLogOutput(std::wstring aFileName) : TVsLogOutput(true), theFileName(std::move(aFileName)) {}

std::wstring TVsFileLogOutput::OldLogName(const std::wstring& aFileName) {
    // Searching for separators as well as the dot keeps a dot in a folder name from being taken
    // for an extension: "Log.txt" gives "Log.old.txt", but "C:\a.b\Log" gives "C:\a.b\Log.old".
    size_t dot = aFileName.find_last_of(L".\\:");
    if (dot == std::wstring::npos || aFileName[dot] != L'.') return aFileName + L".old";
    return aFileName.substr(0, dot) + L".old" + aFileName.substr(dot);
}

void TVsFileLogOutput::Print(const std::wstring& aMessage, TVsLogLevel) {
    // True for the first message and again after each rotation. OPEN_ALWAYS keeps an existing log,
    // and the seek to its end makes the new text follow it. Other processes may read the file
    // meanwhile but not write to it.
    if (!theFile) {
        theFile = std::make_unique<TVsFileStream>(theFileName, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS,
                                                  FILE_ATTRIBUTE_NORMAL);
        theFile->Seek(0, rtl::TSeekOrigin::soEnd);
    }
    std::string bytes = TVsCodePage::WideStringToCodePage(aMessage + L"\r\n", CP_ACP);
    theFile->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Pushes each message to the disk at once, so it is not left in the system's cache; this makes
    // every message cost a disk write.
    FlushFileBuffers(theFile->Handle());
    // Checked after writing, so a message is never split between two files and the log may exceed
    // the limit by its last message.
    if (theFile->Position() > RotationSize) Rotate();
}

void TVsFileLogOutput::Rotate() {
    // The file must be closed first, since it was opened without delete sharing and could not be
    // renamed while open.
    theFile.reset();
    std::wstring oldName = OldLogName(theFileName);
    // MoveFileW fails when its target exists, so the previous old log goes first and just one is
    // kept. If it cannot be deleted, the next message reopens the current log, appends to it and
    // tries the rotation again.
    if (GetFileAttributesW(oldName.c_str()) != INVALID_FILE_ATTRIBUTES && !DeleteFileW(oldName.c_str())) {
        OutputDebugStringW(rtl::Format(L"Failed to delete old log file %s!\r\n", {oldName}).c_str());
        return;
    }
    if (!MoveFileW(theFileName.c_str(), oldName.c_str()))
        OutputDebugStringW(rtl::Format(L"Failed to rename log file from %s to %s!\r\n", {theFileName, oldName}).c_str());
}

void TVsDebugViewLogOutput::Print(const std::wstring& aMessage, TVsLogLevel) {
    OutputDebugStringW((aMessage + L"\r\n").c_str());
}

// The module name is initialized before the body runs, which reads the version from that module.
// The leading colons pick the free functions over members of the same name.
TVsApplicationInfo::TVsApplicationInfo()
    : theAppPath(rtl::IncludeTrailingPathDelimiter(rtl::ExtractFilePath(rtl::ModuleFileName(nullptr)))),
      theModuleName(::GetModuleName()),
      theLog(std::make_unique<TVsLogger>()),
      theCodePage(std::make_unique<TVsCodePage>()) {
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    ::GetProductVersion(theModuleName, major, minor, release, build);
    SetVersion(major, minor, release, build);
}

void TVsApplicationInfo::SetVersion(uint16_t aMajor, uint16_t aMinor, uint16_t aRelease, uint16_t aBuild) {
    theVersionMajor = aMajor;
    theVersionMinor = aMinor;
    theVersionRelease = aRelease;
    theVersionBuild = aBuild;
    // Release and build are left out, so 2.1.3 and 2.1.4 share the registry key "2.1". It is set
    // together with the numbers because the search for older versions compares against both.
    theBaseVersion = rtl::Format(L"%d.%d", {aMajor, aMinor});
}

TVsApplicationInfo::~TVsApplicationInfo() = default;

const std::wstring& TVsApplicationInfo::GetDataPath() {
    // The path is worked out once; an id changed after that no longer affects it.
    if (theDataPath.empty()) {
        if (theId.empty()) throw EVsApplicationInfo(L"Application id is not set!");
        TVsSystemInfo* info = VsSystemInfo();
        if (!info) throw EVsApplicationInfo(L"Application data path not set!");
        // Joined without a separator, so AppDataPath must end in a backslash. The result ends in
        // one too, which LogToFile relies on.
        std::wstring path = info->AppDataPath() + L"Velmar\\" + theId + L"\\";
        rtl::ForceDirectories(path);
        // Stored last, so after an exception above the next call starts afresh.
        theDataPath = path;
    }
    return theDataPath;
}

void TVsApplicationInfo::LogToFile() {
    const std::wstring& path = GetDataPath();
    if (path.empty()) throw EVsApplicationInfo(L"Application data path not set!");
    theLog->AddOutput(std::make_unique<TVsFileLogOutput>(path + L"Log.txt"));
}

void TVsApplicationInfo::LogToDebugView() { theLog->AddOutput(std::make_unique<TVsDebugViewLogOutput>()); }

// That a directory exists does not show that files can be written there, so a one-byte file is
// really created in it. Each failure throws.
void TVsApplicationInfo::EnsureWritableDataDirectory(const std::wstring& Directory) {
    if (!IsAbsolutePath(Directory))
        throw EVsApplicationInfo(rtl::Format(L"Application data directory must be absolute: %s", {Directory}));
    if (!rtl::ForceDirectories(Directory))
        throw EVsApplicationInfo(rtl::Format(L"Cannot create application data directory: %s", {Directory}));
    // A new GUID in the name keeps processes that test the same directory at once apart, and
    // CREATE_NEW would fail rather than overwrite an existing file.
    std::wstring probe = rtl::IncludeTrailingPathDelimiter(Directory) + L".write-check-" + NewGuidText();
    // The system deletes the file when its handle closes, which also happens when one of the
    // checks below throws.
    rtl::UniqueFile file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file) rtl::RaiseLastOSError(L"CreateFile");
    const char zero = 0;
    DWORD written = 0;
    if (!WriteFile(file.Get(), &zero, 1, &written, nullptr)) rtl::RaiseLastOSError(L"WriteFile");
    if (written != 1) throw EVsApplicationInfo(L"Incomplete application data write probe");
}

// Looks for the running version's key first, then for the highest older one that has the subkey
// and the value asked for. On success aReg is left open on that key and aVersion names it; no key
// is created.
bool TVsApplicationInfo::OpenAppRootKey(TVsRegistry& aReg, const std::wstring& aAppBaseRootKey,
                                        const std::wstring& aSubKey, const std::wstring& aReqValue,
                                        std::wstring& aVersion) {
    aVersion = theBaseVersion;
    if (!aReg.OpenKey(aAppBaseRootKey, false)) return false;
    const std::wstring tail = aSubKey.empty() ? std::wstring() : L"\\" + aSubKey;
    // Whether <aName><tail> exists under the application key and holds aReqValue (when one is asked for).
    auto usable = [&](const std::wstring& aName) {
        bool ok = aReg.OpenKey(aAppBaseRootKey, false) && aReg.OpenKey(aName + tail, false) &&
                  (aReqValue.empty() || aReg.ValueExists(aReqValue));
        // The names are opened relative to the current key, so each check has to return to the
        // application key, where GetKeyNames also needs it to be.
        aReg.OpenKey(aAppBaseRootKey, false);
        return ok;
    };

    bool found = usable(theBaseVersion);
    if (!found) {
        rtl::TStringList names;
        aReg.GetKeyNames(names);
        // The best is kept by number, so the order of the names does not matter (10.0 is newer than 9.0).
        int bestMajor = 0, bestMinor = 0;
        for (int i = 0; i < names.Count(); ++i) {
            const std::wstring name = names[i];
            auto version = ParseVersion(name);
            if (!version) continue;
            auto [major, minor] = *version;
            // Keys of newer versions are passed over: with 10.2 running and keys 9.0, 10.0 and
            // 11.0, the choice is 10.0.
            bool older = major < theVersionMajor || (major == theVersionMajor && minor < theVersionMinor);
            bool newerThanBest = major > bestMajor || (major == bestMajor && minor > bestMinor);
            // The registry is asked last, and only a usable key raises the best, so a higher
            // version without the wanted value does not hide a lower one that has it.
            if (older && newerThanBest && usable(name)) {
                bestMajor = major;
                bestMinor = minor;
                aVersion = name;
                found = true;
            }
        }
    }
    // The checks left the application key open, so the chosen one is opened again by its full
    // path.
    return found && aReg.OpenKey(aAppBaseRootKey + L"\\" + aVersion + tail, false);
}

bool TVsApplicationInfo::OpenAppRootKey(TVsRegistry& aReg, const std::wstring& aAppBaseRootKey,
                                        const std::wstring& aReqValue, std::wstring& aVersion) {
    return OpenAppRootKey(aReg, aAppBaseRootKey, std::wstring(), aReqValue, aVersion);
}

bool TVsApplicationInfo::OpenAppRootKey(TVsRegistry& aReg, const std::wstring& aAppBaseRootKey,
                                        std::wstring& aVersion) {
    return OpenAppRootKey(aReg, aAppBaseRootKey, std::wstring(), std::wstring(), aVersion);
}

// The leading colons are needed: without them the member would call itself without end.
void TVsApplicationInfo::GetProductVersion(const std::wstring& aFileName, uint16_t& aMajor, uint16_t& aMinor,
                                           uint16_t& aRelease, uint16_t& aBuild) {
    ::GetProductVersion(aFileName, aMajor, aMinor, aRelease, aBuild);
}

// Creates the key when it does not exist and throws if that fails, unlike the reading methods,
// which fall back to centring.
void TVsApplicationInfo::SaveWindowRect(vcl::TForm* aForm, const std::wstring& aRegKey) {
    TVsRegistry reg(kPlacementWrite);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(PlacementKey(aRegKey, aForm), true))
        throw vcl::ERegistryException(L"Failed to create key " + aRegKey);
    const int ppi = aForm->PixelsPerInch();
    // The inverse of FromStored: a left of 1440 at 144 dpi is stored as 960, so it can be restored
    // at another density.
    reg.WriteInteger(L"Left", MulDiv(aForm->Left(), 96, ppi));
    reg.WriteInteger(L"Top", MulDiv(aForm->Top(), 96, ppi));
    reg.WriteInteger(L"Width", MulDiv(aForm->Width(), 96, ppi));
    reg.WriteInteger(L"Height", MulDiv(aForm->Height(), 96, ppi));
    // Stored as a number that ApplyPlacement compares with 0, 1 and 2, so the order of the
    // enumeration must not change.
    reg.WriteInteger(L"WindowState", static_cast<int32_t>(aForm->WindowState()));
    RECT work = WorkAreaNearest(aForm);
    // Stored in unscaled screen pixels, as it serves only to find the same monitor again through
    // MonitorFromPoint.
    reg.WriteInteger(L"Monitor Center X", work.left + (work.right - work.left) / 2);
    reg.WriteInteger(L"Monitor Center Y", work.top + (work.bottom - work.top) / 2);
}

namespace {
// A missing key, an unusable value or an exception all end in centring, so callers need no error
// handling of their own.
void ReadPlacement(vcl::TForm* aForm, const std::wstring& aKey, TPlacementRead aWhat, bool aAllowMinimized) noexcept {
    bool applied = false;
    try {
        TVsRegistry reg(kPlacementRead);
        reg.SetRootKey(HKEY_CURRENT_USER);
        if (reg.OpenKey(aKey, false)) applied = ApplyPlacement(reg, aForm, aWhat, aAllowMinimized);
    } catch (...) {
    }
    if (!applied) CentreOnMonitor(aForm);
}
}  // namespace

// Takes the key as given, with no search for older versions, and lets a form come back minimized.
void TVsApplicationInfo::JustReadWindowRect(vcl::TForm* aForm, const std::wstring& aRegKey) noexcept {
    ReadPlacement(aForm, PlacementKey(aRegKey, aForm), TPlacementRead::Rect, true);
}

void TVsApplicationInfo::JustReadWindowDims(vcl::TForm* aForm, const std::wstring& aRegKey) noexcept {
    ReadPlacement(aForm, PlacementKey(aRegKey, aForm), TPlacementRead::Dims, true);
}

void TVsApplicationInfo::ReadWindowRect(vcl::TForm* aForm, const std::wstring& aBaseRegKey,
                                        bool aAllowMinimized) noexcept {
    std::wstring key;
    try {
        TVsRegistry reg(kPlacementRead);
        reg.SetRootKey(HKEY_CURRENT_USER);
        std::wstring version;
        if (reg.OpenAppRootKey(L"\\" + aBaseRegKey, version, theVersionMajor, theVersionMinor)) {
            const std::wstring base = L"\\" + aBaseRegKey + L"\\";
            // Placements of an older version are first brought under the running version's key,
            // for instance from "1.4" to "2.0", because the read below looks only there.
            if (version != theBaseVersion)
                reg.MoveKey(base + version + L"\\" + kWindowSizes, base + theBaseVersion + L"\\" + kWindowSizes, false);
            // Set after the transfer, so if that throws, the key stays empty and the form is
            // centred.
            key = aBaseRegKey + L"\\" + theBaseVersion;
        }
    } catch (...) {
        key.clear();
    }
    if (key.empty()) {
        CentreOnMonitor(aForm);
        return;
    }
    ReadPlacement(aForm, PlacementKey(key, aForm), TPlacementRead::Rect, aAllowMinimized);
}

// Null before the unit is initialized and again after it is finalized.
TVsApplicationInfo* VsApplicationInfo() noexcept { return gApplicationInfo; }

void InitializeApplicationInfoUnit() {
    // A repeated call changes nothing, so the object and the ownership flag stay those of the
    // first.
    if (gApplicationInfo) return;
    bool createdSystemInfo = CreateVsSystemInfo();
    try {
        gApplicationInfo = new TVsApplicationInfo();
    } catch (...) {
        // Undoes only what this call created, so a failed start leaves no system information
        // behind.
        if (createdSystemInfo) FreeVsSystemInfo();
        throw;
    }
    if (createdSystemInfo) gCreatedSystemInfo = true;
}

void FinalizeApplicationInfoUnit() noexcept {
    // The application information goes before the system information it was built on. Clearing the
    // pointer and the flag makes a second call harmless.
    delete gApplicationInfo;
    gApplicationInfo = nullptr;
    if (gCreatedSystemInfo) FreeVsSystemInfo();
    gCreatedSystemInfo = false;
}
