#pragma once
// A desktop of this process's own for the calling thread, which must have no window yet: the foreground
// belongs to the desktop, and the tests of a parallel run share the default one.
#include <windows.h>

#include <string>

namespace testsupport {

// Made under aName and the process's id, and closed when this object goes, however the test ends.
class OwnDesktop {
public:
    explicit OwnDesktop(const std::wstring& aName)
        : desktop_(CreateDesktopW((aName + std::to_wstring(GetCurrentProcessId())).c_str(), nullptr, nullptr, 0,
                                  GENERIC_ALL, nullptr)),
          taken_(desktop_ && SetThreadDesktop(desktop_)) {}
    ~OwnDesktop() {
        if (desktop_) CloseDesktop(desktop_);
    }
    OwnDesktop(const OwnDesktop&) = delete;
    OwnDesktop& operator=(const OwnDesktop&) = delete;
    // Made and now the thread's desktop.
    bool Taken() const noexcept { return taken_; }

private:
    HDESK desktop_;
    bool taken_;
};

}  // namespace testsupport
