#pragma once
// Messages of the control layer: the message record, the control notifications, the rule of what a window
// procedure hands on, and the message maps through which every class handles its own messages and chains
// to its parent class.
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace vcl {

// Where a message came from: a call of Perform inside this process, the window procedure on the window's
// own thread (a send of that thread or of the system, or the queue), or a send from another thread.
enum TMessageSource : uint8_t { msCall, msWindow, msOtherThread };

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
    TMessageSource Source = msCall;
};

// Where a message that reached a window procedure comes from.
inline TMessageSource WindowMessageSource() noexcept {
    return InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK) ? msOtherThread : msWindow;
}

// Control notifications: sent with Perform between the objects, never through Windows.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;      // WParam: virtual key, LParam: key data; 1 = taken
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;     // WParam: character, LParam: key data; 1 = taken
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;   // LParam: the control that has the focus now
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 22;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 26;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 40;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
// Posted by an object to its own window for work it recorded itself (TWinControl::RequestDeferred); it
// carries nothing, and one that nobody asked for does nothing.
constexpr UINT CM_DEFERRED = CM_BASE + 64;

// Notifications reflected from a parent window to the control that caused them.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;

// Sent by the system when a window's density changes; WParam: the new densities, LParam: its suggested
// window rectangle.
constexpr UINT WM_DPICHANGED_MESSAGE = 0x02E0;

// Whether a window procedure hands a message to its object. Every number from WM_USER up belongs to a
// private protocol (the layer's CM_ and CN_ notifications, a library's own messages): between our objects
// they are calls (Perform), so one that arrives through a window is someone else's and goes to
// DefWindowProc, whatever it carries; CM_DEFERRED alone passes, since it carries nothing. A system message
// that carries an address is read only where the system guarantees it: WM_DPICHANGED's densities and
// rectangle only from the window's own thread (its handlers look at the monitor for one from elsewhere).
constexpr bool AdmittedFromWindow(UINT Msg) noexcept { return Msg < WM_USER || Msg == CM_DEFERRED; }

// One row of a class's message map: a message and the member that handles it.
template <typename C>
struct TMessageEntry {
    UINT Msg;
    void (C::*Handler)(TMessage&);
};

// Runs the row for Message.Msg on Object; false when the map has none, so the caller chains to its
// parent class's Dispatch.
template <typename C, std::size_t N>
bool DispatchMap(const TMessageEntry<C> (&Map)[N], C* Object, TMessage& Message) {
    for (const auto& entry : Map)
        if (entry.Msg == Message.Msg) {
            (Object->*entry.Handler)(Message);
            return true;
        }
    return false;
}

}  // namespace vcl
