#pragma once
// Watches for the About box that a plug-in shows over a host window, reads it as it goes (its title,
// the text of every control, the version line, where it stood) and, when told to, closes it with
// Escape after a while. So that an unattended run never hangs, a box still up a while after the
// Escape gets the close command, and one still up after that ends the process.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "host/DrawnText.h"

namespace kvhost {

struct TBoxText {
    POINT At{};  // in the box's client area
    std::wstring Text;
};

struct TAboutReading {
    std::wstring Title;
    std::vector<TBoxText> Texts;  // top to bottom, left to right
    std::optional<std::wstring> VersionLine;
    RECT Window{};
    SIZE Client{};
};

class TAboutWatcher {
public:
    // Watches the calling thread for a box owned by aOwner; aPlugin is the module that draws it.
    // Without aCloseAfterMs the box stays until its user closes it.
    // With aShotFile the box's picture is saved there just before the Escape.
    TAboutWatcher(HMODULE aPlugin, HWND aOwner, std::optional<unsigned> aCloseAfterMs,
                  std::wstring aShotFile = {});
    ~TAboutWatcher();
    TAboutWatcher(const TAboutWatcher&) = delete;
    TAboutWatcher& operator=(const TAboutWatcher&) = delete;

    // How many boxes appeared; the last one's reading, taken as it went.
    int Boxes() const noexcept { return boxes_; }
    // The box that is up now; none before it appears and once it is gone.
    HWND Box() const noexcept { return box_; }
    const std::optional<TAboutReading>& Reading() const noexcept { return reading_; }
    // Presses Escape in the box now, with the same fallbacks as after aCloseAfterMs.
    void PressEscape();
    // Whether the watcher pressed Escape (false: the box was closed otherwise, or never).
    bool PressedEscape() const noexcept { return pressedEscape_; }
    // Whether the Escape closed the box, before the close command that follows it.
    bool ClosedByEscape() const noexcept { return closedByEscape_; }
    // Why the picture could not be saved; empty when it was, or when none was asked for.
    const std::wstring& ShotError() const noexcept { return shotError_; }

    // The version line of a box: the text that ends in a space and four numbers joined by full stops.
    static bool IsVersionLine(const std::wstring& aText);

private:
    static LRESULT CALLBACK OnWindowEvent(int aCode, WPARAM aWParam, LPARAM aLParam);
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR aTimer, DWORD);
    void Seen(HWND aBox);
    void Read();
    void Step();

    HWND owner_;
    std::optional<unsigned> closeAfter_;
    std::wstring shotFile_;
    std::wstring shotError_;
    TDrawnTextRecorder drawn_;
    HHOOK hook_ = nullptr;
    HWND box_ = nullptr;
    int boxes_ = 0;
    UINT_PTR timer_ = 0;
    int stage_ = 0;
    bool pressedEscape_ = false;
    bool closedByEscape_ = false;
    std::optional<TAboutReading> reading_;
};

}  // namespace kvhost
