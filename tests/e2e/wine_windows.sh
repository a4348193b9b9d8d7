# Sourced by the Windows end-to-end scripts: picks the Windows build and the Wine loader. The real
# target is the 32-bit build; a kernel that cannot execute 32-bit programs cannot run 32-bit Wine,
# and there the 64-bit Windows build of the same sources runs under 64-bit Wine instead.
#   wine_pick SOURCE_DIR PREFIX_PARENT   sets $exe, $loader, $WINEPREFIX (persistent, private)
wine_pick() {
    if /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
        exe="$1/build-win32/bin/glassgarden.exe"
        loader=wine
        export WINEPREFIX="$2/e2e-wine-prefix-32" WINEARCH=win32
    else
        echo "note: this kernel cannot run 32-bit programs; testing the 64-bit Windows build under 64-bit Wine"
        exe="$1/build-win64/bin/glassgarden.exe"
        loader=/usr/lib/wine/wine64
        export WINEPREFIX="$2/e2e-wine-prefix-64"
    fi
    need_file "$exe" "build the Windows program first (scripts/test builds it)"
    command -v "$loader" >/dev/null 2>&1 || skip "Wine ($loader) is not installed"
    need_command timeout
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineserver=$(dirname "$(command -v "$loader")")/wineserver
    [ -x "$wineserver" ] || wineserver=wineserver
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        timeout 300 "$loader" wineboot -i >/dev/null 2>&1
        "$wineserver" -w
    fi
    echo "running $exe under $loader"
}

# Ends the prefix's Wine processes (they belong to this test's private prefix alone).
wine_stop() {
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
}
