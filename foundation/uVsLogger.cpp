#include "foundation/uVsLogger.h"

#include "foundation/uVsSystemInfo.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool UseCriticalSection() {
    const TVsSystemInfo* info = VsSystemInfo();
    return info && info->Platform() == vspWindowsNT && info->MajorVersion() > 3;
}

std::wstring LinePrefix(TVsLogLevel aLevel) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return rtl::Format(L"%.4d-%.2d-%.2d %.2d:%.2d:%.2d %s[%0.8x]: ",
                       {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, LogLevelWord(aLevel),
                        static_cast<uint32_t>(GetCurrentThreadId())});
}

}

const wchar_t* LogLevelWord(TVsLogLevel aLevel) noexcept {
    switch (aLevel) {
        case llFatalError: return L"FATAL ERROR";
        case llError: return L"ERROR";
        case llWarning: return L"WARNING";
        case llInfo: return L"INFO";
        case llDebug: return L"DEBUG";
    }
    return L"";
}

TVsCriticalSection::TVsCriticalSection() : theUsesCriticalSection(UseCriticalSection()) {
    if (theUsesCriticalSection) {
        InitializeCriticalSection(&theRTLCriticalSection);
    } else {
        theMutexHandle.Reset(CreateMutexW(nullptr, FALSE, nullptr));
        if (!theMutexHandle) rtl::RaiseLastOSError(L"CreateMutex");
    }
}

TVsCriticalSection::~TVsCriticalSection() {
    if (theUsesCriticalSection) DeleteCriticalSection(&theRTLCriticalSection);
}

void TVsCriticalSection::Enter() {
    if (theUsesCriticalSection) {
        EnterCriticalSection(&theRTLCriticalSection);
        return;
    }
    if (WaitForSingleObject(theMutexHandle.Get(), INFINITE) != WAIT_OBJECT_0)
        throw rtl::Exception(L"Unexpected result of WaitForSingleObject function!");
}

void TVsCriticalSection::Leave() {
    if (theUsesCriticalSection)
        LeaveCriticalSection(&theRTLCriticalSection);
    else
        ReleaseMutex(theMutexHandle.Get());
}

bool TVsCriticalSection::TryEnter() {
    if (theUsesCriticalSection) return TryEnterCriticalSection(&theRTLCriticalSection) != FALSE;
    switch (WaitForSingleObject(theMutexHandle.Get(), 0)) {
        case WAIT_OBJECT_0: return true;
        case WAIT_TIMEOUT: return false;
        default: throw rtl::Exception(L"Unexpected result of WaitForSingleObject function!");
    }
}

void TVsLogger::AddOutput(std::unique_ptr<TVsLogOutput> aOutput) {
    if (aOutput) theOutputs.push_back(std::move(aOutput));
}

TVsLogOutput& TVsLogger::GetOutput(int aIndex) const {
    rtl::CheckListIndex(aIndex, OutputCount());
    return *theOutputs[static_cast<size_t>(aIndex)];
}

void TVsLogger::Log(TVsLogLevel aLevel, const std::wstring& aMessage) {
    if (theLogLevel < aLevel) return;
    Emit(aLevel, aMessage);
}

void TVsLogger::Log(TVsLogLevel aLevel, const std::wstring& aMessage, TArgs aArgs) {
    if (theLogLevel < aLevel) return;
    Emit(aLevel, rtl::Format(aMessage, aArgs));
}

void TVsLogger::Emit(TVsLogLevel aLevel, const std::wstring& aText) {
    TVsLockGuard guard(theLock);
    // The stamp is taken under the lock, so lines are in time order on every output.
    std::wstring line = LinePrefix(aLevel) + aText;
    for (const auto& output : theOutputs) output->Print(output->ExpectsFormattedMessages() ? line : aText, aLevel);
}

void TVsLogger::EmitRaw(TVsLogLevel aLevel, const std::wstring& aText) {
    TVsLockGuard guard(theLock);
    for (const auto& output : theOutputs) output->Print(aText, aLevel);
}

void TVsLogger::Print(const std::wstring& aMessage, TVsLogLevel aLevel) { EmitRaw(aLevel, aMessage); }

void TVsLogger::Print(const std::wstring& aMessage, TArgs aArgs, TVsLogLevel aLevel) {
    EmitRaw(aLevel, rtl::Format(aMessage, aArgs));
}
