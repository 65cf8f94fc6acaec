#pragma once
// The library's messages (WM_USER + 0x100 onward) between the manager, the panels, the rights and the
// language-aware controls. They are calls of a control's own dispatch (Perform): arriving through a window,
// from whoever sent or posted them, they reach no control (the platform's window procedures hand on no
// number from WM_USER up).
#include <windows.h>

constexpr UINT WM_RQW_UPDATESTATE = WM_USER + 0x100;           // 0x0500
constexpr UINT WM_RQW_HOTKEY = WM_USER + 0x101;                // 0x0501 WParam: key, LParam: shift state
constexpr UINT WM_RQW_GETKEYTEXT = WM_USER + 0x102;            // 0x0502 LParam: the key text being built
constexpr UINT WM_RQW_CONTROLCHANGED = WM_USER + 0x103;        // 0x0503
constexpr UINT WM_RQW_RIGHTSCHANGED = WM_USER + 0x104;         // 0x0504
constexpr UINT WM_RQW_ACTIVECONTROLCHANGED = WM_USER + 0x105;  // 0x0505
constexpr UINT WM_RQW_DOHOTKEY = WM_USER + 0x106;              // 0x0506
constexpr UINT WM_RQW_UPDATELANGUAGE = WM_USER + 0x107;        // 0x0507
constexpr UINT WM_RQW_QUERYAWARE = WM_USER + 0x108;            // 0x0508
constexpr UINT WM_RQW_SETCAPTION = WM_USER + 0x109;            // 0x0509 WParam: text, LParam: id
constexpr UINT WM_RQW_SETHINT = WM_USER + 0x10A;               // 0x050A WParam: text, LParam: id
constexpr UINT WM_RQW_SETHOTNAME = WM_USER + 0x10B;            // 0x050B WParam: text, LParam: id
constexpr UINT WM_RQW_GETCAPTIONDATA = WM_USER + 0x10C;        // 0x050C answers the caption record
constexpr UINT WM_RQW_GETHINTDATA = WM_USER + 0x10D;           // 0x050D answers the hint record
constexpr UINT WM_RQW_GETHOTNAMEDATA = WM_USER + 0x10E;        // 0x050E answers the hot-key name record
constexpr UINT WM_RQW_GETWINDOW = WM_USER + 0x10F;             // 0x050F answers the panel
constexpr UINT WM_RQW_GETMANAGER = WM_USER + 0x110;            // 0x0510 answers the manager

static_assert(WM_RQW_QUERYAWARE == 0x0508 && WM_RQW_GETMANAGER == 0x0510);

