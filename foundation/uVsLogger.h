#pragma once
// The logger: levelled, stamped lines handed to any number of outputs under one lock.
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uVsCommon.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Handles.h"

// A critical section on NT 4 and later, a mutex on older systems.
class TVsCriticalSection {
public:
    TVsCriticalSection();
    ~TVsCriticalSection();
    TVsCriticalSection(const TVsCriticalSection&) = delete;
    TVsCriticalSection& operator=(const TVsCriticalSection&) = delete;

    void Enter();
    void Leave();
    // True when the lock was taken without waiting.
    bool TryEnter();

private:
    CRITICAL_SECTION theRTLCriticalSection{};
    rtl::UniqueKernelHandle theMutexHandle;
    // Fixed at construction, so that every operation uses the lock that was made.
    bool theUsesCriticalSection = true;
};

// Holds a critical section for its scope.
class TVsLockGuard {
public:
    explicit TVsLockGuard(TVsCriticalSection& aLock) : lock_(aLock) { lock_.Enter(); }
    ~TVsLockGuard() { lock_.Leave(); }
    TVsLockGuard(const TVsLockGuard&) = delete;
    TVsLockGuard& operator=(const TVsLockGuard&) = delete;

private:
    TVsCriticalSection& lock_;
};

class TVsLogOutput {
public:
    explicit TVsLogOutput(bool aExpectsFormattedMessages) : theExpectsFormattedMessages(aExpectsFormattedMessages) {}
    virtual ~TVsLogOutput() = default;
    TVsLogOutput(const TVsLogOutput&) = delete;
    TVsLogOutput& operator=(const TVsLogOutput&) = delete;

    // Formatted messages carry the date, level word and thread id before the text.
    bool ExpectsFormattedMessages() const noexcept { return theExpectsFormattedMessages; }
    virtual void Print(const std::wstring& aMessage, TVsLogLevel aLevel) = 0;

private:
    bool theExpectsFormattedMessages;
};

class TVsLogger {
public:
    using TArgs = std::initializer_list<rtl::TVarRec>;

    TVsLogger() = default;
    TVsLogger(const TVsLogger&) = delete;
    TVsLogger& operator=(const TVsLogger&) = delete;

    void AddOutput(std::unique_ptr<TVsLogOutput> aOutput);
    // Raises EListError for an index outside the list.
    TVsLogOutput& GetOutput(int aIndex) const;
    int OutputCount() const noexcept { return static_cast<int>(theOutputs.size()); }

    TVsLogLevel LogLevel() const noexcept { return theLogLevel; }
    void SetLogLevel(TVsLogLevel aLevel) noexcept { theLogLevel = aLevel; }

    // The one-argument forms pass the message unformatted.
    void FatalError(const std::wstring& aMessage) { Log(llFatalError, aMessage); }
    void FatalError(const std::wstring& aMessage, TArgs aArgs) { Log(llFatalError, aMessage, aArgs); }
    void Error(const std::wstring& aMessage) { Log(llError, aMessage); }
    void Error(const std::wstring& aMessage, TArgs aArgs) { Log(llError, aMessage, aArgs); }
    void Warning(const std::wstring& aMessage) { Log(llWarning, aMessage); }
    void Warning(const std::wstring& aMessage, TArgs aArgs) { Log(llWarning, aMessage, aArgs); }
    void Info(const std::wstring& aMessage) { Log(llInfo, aMessage); }
    void Info(const std::wstring& aMessage, TArgs aArgs) { Log(llInfo, aMessage, aArgs); }
    void Debug(const std::wstring& aMessage) { Log(llDebug, aMessage); }
    void Debug(const std::wstring& aMessage, TArgs aArgs) { Log(llDebug, aMessage, aArgs); }

    // Every output gets the bare text, whatever the level and the threshold.
    void Print(const std::wstring& aMessage, TVsLogLevel aLevel);
    void Print(const std::wstring& aMessage, TArgs aArgs, TVsLogLevel aLevel);

private:
    void Log(TVsLogLevel aLevel, const std::wstring& aMessage);
    void Log(TVsLogLevel aLevel, const std::wstring& aMessage, TArgs aArgs);
    void Emit(TVsLogLevel aLevel, const std::wstring& aText);
    void EmitRaw(TVsLogLevel aLevel, const std::wstring& aText);

    std::vector<std::unique_ptr<TVsLogOutput>> theOutputs;
    TVsLogLevel theLogLevel = llWarning;
    TVsCriticalSection theLock;
};

// The level word of a line: "FATAL ERROR", "ERROR", "WARNING", "INFO", "DEBUG".
const wchar_t* LogLevelWord(TVsLogLevel aLevel) noexcept;
