#!/usr/bin/env bash
# Checks what the host relies on in the built plug-in: a PE32 i386 DLL whose one export is
# KvpInitializeV2 and whose imports are Windows system DLLs only, none of them one that the
# plug-in loads on first use because its start does not need it.
set -euo pipefail
dll=$1
dump=$(i686-w64-mingw32-objdump -p "$dll")
grep -q 'file format pei-i386' <<<"$dump" || { echo "$dll: not a PE32 i386 image"; exit 1; }
flags=$(awk '$1=="Characteristics"{print $2; exit}' <<<"$dump")
(( flags & 0x2000 )) || { echo "$dll: not a DLL"; exit 1; }
exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^[[:space:]]*\[/{print $NF;next} {f=0}' <<<"$dump")
[ "$exports" = "KvpInitializeV2" ] || { echo "$dll: exports are: $exports"; exit 1; }
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|OLEAUT32|OLE32|COMCTL32|VERSION|WS2_32|msvcrt|COMDLG32|WINSPOOL\.DRV|IMM32)\.(dll|DLL)$'
delayed='^(SECUR32|SHLWAPI|SHELL32|PSAPI|MSIMG32|WINMM|UXTHEME|SHCORE)\.(dll|DLL)$'
imports=$(grep 'DLL Name:' <<<"$dump" | awk '{print $3}')
early=$(grep -Ei "$delayed" <<<"$imports" || true)
[ -z "$early" ] || { echo "$dll: imports what it loads on first use: $early"; exit 1; }
bad=$(grep -Eiv "$allowed" <<<"$imports" || true)
[ -z "$bad" ] || { echo "$dll: imports non-system DLLs: $bad"; exit 1; }
echo "$dll: PE32 DLL, export KvpInitializeV2, imports $(tr '\n' ' ' <<<"$imports")"
