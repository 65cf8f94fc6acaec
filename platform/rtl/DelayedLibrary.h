#pragma once
// A system library loaded when one of its functions is first needed, so that a module which
// rarely needs it does not import it (and load it, and what it loads, at every start).
#include <windows.h>

namespace rtl {

class TDelayedLibrary {
public:
    explicit constexpr TDelayedLibrary(const wchar_t* aName) noexcept : name_(aName) {}
    TDelayedLibrary(const TDelayedLibrary&) = delete;
    TDelayedLibrary& operator=(const TDelayedLibrary&) = delete;

    // The function, or null with the last error telling why; a library that could not be loaded
    // is tried again at the next call.
    template <typename F>
    F Proc(const char* aName) {
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Address(aName)));
    }
    // Unloads the library; the next call loads it again. The destructor does not, so that no
    // library is freed while the process exits.
    void Free() noexcept;
    // Unloads every library of this module that was loaded on first use: the plug-in's Finalize
    // does it while the host still calls it, rather than its unload under the loader lock.
    static void FreeAll() noexcept;

private:
    FARPROC Address(const char* aName);

    const wchar_t* name_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    HMODULE module_ = nullptr;
    TDelayedLibrary* next_ = nullptr;  // in the module's list once it was first loaded
    bool listed_ = false;
};

}  // namespace rtl
