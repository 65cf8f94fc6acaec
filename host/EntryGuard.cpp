#include "host/EntryGuard.h"

#include <intrin.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "Plugins/Torvel/uKvpEntryError.h"

namespace kvhost {
namespace {

// An exception-registration record of our own on the stack, with what the handler needs to
// get back to the caller. The record must come first: the system hands its address back.
struct TGuardFrame {
    EXCEPTION_REGISTRATION_RECORD Record;
    void* Jump[5];  // __builtin_setjmp buffer
    wchar_t Message[1024];
    char ClassName[64];
    HRESULT Status;
};

EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* aRecord, void* aEstablisher, CONTEXT*, void*) {
    if (aRecord->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    if (aRecord->ExceptionCode != kKvpEntryExceptionCode || aRecord->NumberParameters < kKvpEntryExceptionArgs)
        return ExceptionContinueSearch;
    auto* frame = static_cast<TGuardFrame*>(aEstablisher);
    // The texts live on the raiser's stack, which is still there while we are dispatched.
    frame->Status = static_cast<HRESULT>(aRecord->ExceptionInformation[0]);
    const auto* message = reinterpret_cast<const wchar_t*>(aRecord->ExceptionInformation[1]);
    const auto* className = reinterpret_cast<const char*>(aRecord->ExceptionInformation[2]);
    frame->Message[0] = 0;
    frame->ClassName[0] = 0;
    if (message) wcsncpy(frame->Message, message, std::size(frame->Message) - 1);
    if (className) strncpy(frame->ClassName, className, std::size(frame->ClassName) - 1);
    // Unwind the frames above ours, then resume in CallCatchingEntryError.
    RtlUnwind(aEstablisher, nullptr, aRecord, nullptr);
    __builtin_longjmp(frame->Jump, 1);
}

}  // namespace

bool CallCatchingEntryError(void (*aCall)(void*), void* aContext, TEntryFailure& aFailure) {
    TGuardFrame frame{};
    frame.Record.Handler = reinterpret_cast<PEXCEPTION_ROUTINE>(&GuardHandler);
    frame.Record.Next = reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(__readfsdword(0));
    __writefsdword(0, reinterpret_cast<DWORD>(&frame.Record));
    bool completed;
    if (__builtin_setjmp(frame.Jump) == 0) {
        aCall(aContext);
        completed = true;
    } else {
        completed = false;
    }
    __writefsdword(0, reinterpret_cast<DWORD>(frame.Record.Next));
    if (!completed) {
        frame.Message[std::size(frame.Message) - 1] = 0;
        frame.ClassName[std::size(frame.ClassName) - 1] = 0;
        aFailure.Status = frame.Status;
        aFailure.Message = frame.Message;
        aFailure.ClassName = frame.ClassName;
    }
    return completed;
}

}  // namespace kvhost
