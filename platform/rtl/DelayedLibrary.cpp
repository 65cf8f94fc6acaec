#include "platform/rtl/DelayedLibrary.h"

namespace rtl {

namespace {

// Every library of the module that was ever loaded, for FreeAll.
SRWLOCK listLock = SRWLOCK_INIT;
TDelayedLibrary* loaded = nullptr;

}  // namespace

FARPROC TDelayedLibrary::Address(const char* aName) {
    AcquireSRWLockExclusive(&lock_);
    if (!module_) module_ = LoadLibraryW(name_);
    const FARPROC address = module_ ? GetProcAddress(module_, aName) : nullptr;
    const DWORD error = GetLastError();
    const bool list = module_ && !listed_;
    listed_ = listed_ || list;
    ReleaseSRWLockExclusive(&lock_);
    if (list) {
        AcquireSRWLockExclusive(&listLock);
        next_ = loaded;
        loaded = this;
        ReleaseSRWLockExclusive(&listLock);
    }
    SetLastError(error);
    return address;
}

void TDelayedLibrary::Free() noexcept {
    AcquireSRWLockExclusive(&lock_);
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    ReleaseSRWLockExclusive(&lock_);
}

void TDelayedLibrary::FreeAll() noexcept {
    AcquireSRWLockShared(&listLock);
    for (TDelayedLibrary* library = loaded; library; library = library->next_) library->Free();
    ReleaseSRWLockShared(&listLock);
}

}  // namespace rtl
