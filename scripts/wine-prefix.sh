#!/usr/bin/env bash
# start BUILD_DIR [KIND]: creates (or reuses) the build's prefix of that kind, starts a persistent
#   wineserver and pre-starts Wine's services with stdio redirected, so that each test process costs
#   little and ctest never waits on inherited pipes. Kinds (each a prefix of its own):
#     null     BUILD_DIR/wineprefix: the null graphics driver, no display (the default)
#     x11      BUILD_DIR/wineprefix-x11: Wine's X11 driver on the display in BUILD_DIR/xvfb.display
#     x11-144  BUILD_DIR/wineprefix-x11-144: as x11, with a 144-DPI desktop
#   With TORVEL_HARDENED=1 every heap of the prefix's processes checks the bytes past each block
#   (the system's global flag for heap tail checking), which HeapValidate then reports.
# stop BUILD_DIR [KIND]: stops that prefix's wineserver.
set -euo pipefail
cmd=${1:?start|stop}
build=$(cd "${2:?build dir}" && pwd)
kind=${3:-null}
case $kind in
null) export WINEPREFIX=$build/wineprefix; export DISPLAY= ;;
x11|x11-144)
    export WINEPREFIX=$build/wineprefix-$kind
    export DISPLAY=:$(cat "$build/xvfb.display" 2>/dev/null || echo 0) ;;
*) echo "unknown prefix kind $kind" >&2; exit 2 ;;
esac
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
log=$WINEPREFIX.log

case $cmd in
start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init </dev/null >>"$log" 2>&1
        wineserver -w
        # Wine's own fonts (fonts-wine), which this Wine does not look for in its data folder: the caption's
        # buttons draw their glyphs from Marlett, and the dialogs' font is Tahoma.
        for font in /usr/share/wine/fonts/*; do
            if [ -e "$font" ]; then ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"; fi
        done
        if [ "$kind" = null ]; then
            wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >>"$log" 2>&1
        else
            # No window manager runs on Xvfb: unmanaged windows keep Wine from waiting for one on every hide.
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >>"$log" 2>&1
        fi
        if [ "$kind" = x11-144 ]; then
            # Wine takes the desktop's density from the current hardware profile.
            wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
                /v LogPixels /t REG_DWORD /d 144 /f </dev/null >>"$log" 2>&1
            wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f </dev/null >>"$log" 2>&1
        fi
        if [ "${TORVEL_HARDENED:-0}" = 1 ]; then
            wine reg add 'HKLM\System\CurrentControlSet\Control\Session Manager' /v GlobalFlag /t REG_DWORD \
                /d 0x10 /f </dev/null >>"$log" 2>&1
        fi
        wineserver -w
    fi
    wineserver -p </dev/null >>"$log" 2>&1
    wine cmd /c exit </dev/null >>"$log" 2>&1
    ;;
stop)
    wineserver -k </dev/null >>"$log" 2>&1 || true
    ;;
*)
    echo "usage: $0 start|stop BUILD_DIR [null|x11|x11-144]" >&2; exit 2 ;;
esac
