#pragma once
// The library's window messages (WM_USER + 0x100 onward) that the manager and the rights use.
#include <windows.h>

constexpr UINT WM_RQW_RIGHTSCHANGED = WM_USER + 0x104;         // 0x0504
constexpr UINT WM_RQW_ACTIVECONTROLCHANGED = WM_USER + 0x105;  // 0x0505
constexpr UINT WM_RQW_UPDATELANGUAGE = WM_USER + 0x107;        // 0x0507
constexpr UINT WM_RQW_QUERYAWARE = WM_USER + 0x108;            // 0x0508

static_assert(WM_RQW_QUERYAWARE == 0x0508);
