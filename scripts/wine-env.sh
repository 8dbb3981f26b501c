# Sourced by the Windows scripts: a Wine prefix of the build's own, with the
# crash debugger off, and a wineserver kept warm for the run.
#   source scripts/wine-env.sh <build-dir>
# Exports WINEPREFIX and WINEDEBUG.

wine_build_dir=${1:?build directory}
export WINEPREFIX="$PWD/$wine_build_dir/wineprefix"
export WINEDEBUG=-all

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "creating the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wine cmd /c exit >/dev/null 2>&1 || true
  wineserver -w
fi
# A crashing program would otherwise start Wine's debugger, which writes a
# dump into the program's own standard error and takes seconds.
if ! grep -q '"Debugger"=""' "$WINEPREFIX/system.reg" 2>/dev/null; then
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
  wineserver -w
fi
# Persistent for a while after the last program ends, so that each program
# starts warm; it ends by itself. Source this just before the programs run.
wineserver -p 120 >/dev/null 2>&1 </dev/null || true  # fails when one already runs
# Wine's own background processes start with the first program and inherit
# its standard streams: started here, they hold no pipe that a caller (ctest
# listing the cases) waits to see closed.
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
