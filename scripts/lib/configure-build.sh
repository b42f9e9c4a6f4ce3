# How scripts/run and scripts/test configure a build folder, sourced by
# both: alike, so that whichever runs second builds only what the first did
# not (a flag that differed would recompile everything). Warnings are
# errors, the sanitizers are on or off as asked.

# configure_build FOLDER SANITIZE JOBS: configures FOLDER, unless
# --if-needed comes first and FOLDER is configured so already.
configure_build() {
  local if_needed=
  if [ "$1" = --if-needed ]; then
    if_needed=1
    shift
  fi
  local build=$1 sanitize=$2 jobs=$3
  if [ -n "$if_needed" ] && [ -f "$build/build.ninja" ] &&
    grep -Eqx "ZANDREL_COMPILE_JOBS:[A-Z]+=$jobs" "$build/CMakeCache.txt" 2>/dev/null &&
    grep -Eqx "ZANDREL_SANITIZE:[A-Z]+=$sanitize" "$build/CMakeCache.txt" &&
    grep -Eqx "ZANDREL_WERROR:[A-Z]+=ON" "$build/CMakeCache.txt"; then
    return 0
  fi
  cmake -S . -B "$build" -G Ninja -DZANDREL_SANITIZE="$sanitize" -DZANDREL_WERROR=ON -DZANDREL_COMPILE_JOBS="$jobs"
}
