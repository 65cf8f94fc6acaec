#pragma once
// A system library loaded when one of its functions is first needed, so that a module which
// rarely needs it does not import it (and load it, and what it loads, at every start).
#include <windows.h>

namespace rtl {

class TDelayedLibrary {
public:
    // aName is a file of the system folder, loaded by its full path there: a copy beside the host's
    // executable or in its working folder is never taken. aForget runs before the library is freed,
    // for a unit that keeps addresses from it.
    explicit constexpr TDelayedLibrary(const wchar_t* aName, void (*aForget)() noexcept = nullptr) noexcept
        : name_(aName), forget_(aForget) {}
    TDelayedLibrary(const TDelayedLibrary&) = delete;
    TDelayedLibrary& operator=(const TDelayedLibrary&) = delete;

    // The function, or null with the last error telling why; a library that could not be loaded
    // is tried again at the next call.
    template <typename F>
    F Proc(const char* aName) {
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Address(aName)));
    }
    // The library, loaded now when it is not yet; null with the last error telling why.
    HMODULE Load();
    // Unloads the library; the next call loads it again. The destructor does not, and neither does a
    // unit's end: the library's unload runs those under the loader lock, where nothing may be freed.
    void Free() noexcept;
    // Unloads every library of this module that was loaded on first use: the plug-in's Finalize does
    // it while the host still calls it. A library its host never finalized stays loaded.
    static void FreeAll() noexcept;

private:
    FARPROC Address(const char* aName);
    // Under lock_: loads the library when it is not loaded; true when it must join the module's list.
    bool LoadLocked() noexcept;
    void Enlist() noexcept;

    const wchar_t* name_;
    void (*forget_)() noexcept;
    SRWLOCK lock_ = SRWLOCK_INIT;
    HMODULE module_ = nullptr;
    TDelayedLibrary* next_ = nullptr;  // in the module's list once it was first loaded
    bool listed_ = false;
};

}  // namespace rtl
