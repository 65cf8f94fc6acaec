#!/usr/bin/env bash
# Checks what the host relies on in the built plug-in: a PE32 i386 DLL whose one export is
# KvpInitializeV2 and whose imports are Windows system DLLs only.
set -euo pipefail
dll=$1
dump=$(i686-w64-mingw32-objdump -p "$dll")
grep -q 'file format pei-i386' <<<"$dump" || { echo "$dll: not a PE32 i386 image"; exit 1; }
flags=$(awk '$1=="Characteristics"{print $2; exit}' <<<"$dump")
(( flags & 0x2000 )) || { echo "$dll: not a DLL"; exit 1; }
exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^[[:space:]]*\[/{print $NF;next} {f=0}' <<<"$dump")
[ "$exports" = "KvpInitializeV2" ] || { echo "$dll: exports are: $exports"; exit 1; }
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|OLEAUT32|OLE32|SHELL32|SHLWAPI|COMCTL32|MSIMG32|VERSION|SECUR32|WS2_32|msvcrt|UXTHEME|COMDLG32|WINSPOOL\.DRV|IMM32|WINMM)\.(dll|DLL)$'
bad=$(grep 'DLL Name:' <<<"$dump" | awk '{print $3}' | grep -Eiv "$allowed" || true)
[ -z "$bad" ] || { echo "$dll: imports non-system DLLs: $bad"; exit 1; }
echo "$dll: PE32 DLL, export KvpInitializeV2, imports $(grep 'DLL Name:' <<<"$dump" | awk '{print $3}' | tr '\n' ' ')"
