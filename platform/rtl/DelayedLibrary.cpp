#include "platform/rtl/DelayedLibrary.h"

#include <cwchar>

namespace rtl {

namespace {

// Every library of the module that was ever loaded, for FreeAll.
SRWLOCK listLock = SRWLOCK_INIT;
TDelayedLibrary* loaded = nullptr;

HMODULE LoadFromSystemFolder(const wchar_t* aName) noexcept {
    wchar_t path[MAX_PATH];
    const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
    const size_t name = std::wcslen(aName);
    if (folder == 0 || folder + 1 + name >= MAX_PATH) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    path[folder] = L'\\';
    std::wmemcpy(path + folder + 1, aName, name + 1);
    return LoadLibraryW(path);
}

}  // namespace

bool TDelayedLibrary::LoadLocked() noexcept {
    if (!module_) module_ = LoadFromSystemFolder(name_);
    const bool list = module_ && !listed_;
    listed_ = listed_ || list;
    return list;
}

void TDelayedLibrary::Enlist() noexcept {
    AcquireSRWLockExclusive(&listLock);
    next_ = loaded;
    loaded = this;
    ReleaseSRWLockExclusive(&listLock);
}

HMODULE TDelayedLibrary::Load() {
    AcquireSRWLockExclusive(&lock_);
    const bool list = LoadLocked();
    HMODULE module = module_;
    const DWORD error = GetLastError();
    ReleaseSRWLockExclusive(&lock_);
    if (list) Enlist();
    SetLastError(error);
    return module;
}

FARPROC TDelayedLibrary::Address(const char* aName) {
    AcquireSRWLockExclusive(&lock_);
    const bool list = LoadLocked();
    const FARPROC address = module_ ? GetProcAddress(module_, aName) : nullptr;
    const DWORD error = GetLastError();
    ReleaseSRWLockExclusive(&lock_);
    if (list) Enlist();
    SetLastError(error);
    return address;
}

void TDelayedLibrary::Free() noexcept {
    AcquireSRWLockShared(&lock_);
    const bool held = module_ != nullptr;
    ReleaseSRWLockShared(&lock_);
    // Outside the lock: what a unit forgets is guarded by its own, which its loading holds around ours.
    if (held && forget_) forget_();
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
