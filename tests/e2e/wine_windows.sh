# Sourced by the Windows end-to-end scripts: a Wine loader ("wine" for the 32-bit build,
# /usr/lib/wine/wine64 for the 64-bit one) with a persistent private prefix.
#   wine_use LOADER PREFIX_PARENT   sets $loader, $wineserver, $WINEPREFIX
wine_use() {
    loader=$1
    command -v "$loader" >/dev/null 2>&1 || skip "Wine ($loader) is not installed"
    need_command timeout
    case "$loader" in
      *64) export WINEPREFIX="$2/e2e-wine-prefix-64" ;;
      *) export WINEPREFIX="$2/e2e-wine-prefix-32" WINEARCH=win32 ;;
    esac
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineserver=$(dirname "$(command -v "$loader")")/wineserver
    [ -x "$wineserver" ] || wineserver=wineserver
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        timeout 300 "$loader" wineboot -i >/dev/null 2>&1
        "$wineserver" -w
    fi
}

# Ends the prefix's Wine processes (they belong to this test's private prefix alone).
wine_stop() {
    "$wineserver" -k 2>/dev/null
    "$wineserver" -w 2>/dev/null
}
