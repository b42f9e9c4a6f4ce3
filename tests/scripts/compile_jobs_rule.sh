#!/usr/bin/env bash
# The compile jobs rule that scripts/run and scripts/test share: processors,
# or GiB of available memory when fewer, at least 1; ZANDREL_COMPILE_JOBS
# instead when it is a number from 1 up, and refused in one line otherwise;
# the one configuration both give a build folder; and scripts/test's ctest
# without the game's own variables of the shell.
# Both scripts run with fakes of bootstrap, cmake and ctest, so nothing is
# built.
set -euo pipefail
source_root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

source "$source_root/scripts/lib/compile-jobs.sh"
gib=$((1024 * 1024))
# processors, available kB, jobs
while read -r processors available expected; do
  [ "$available" = "-" ] && available=
  got=$(compile_jobs_for "$processors" "$available")
  [ "$got" = "$expected" ] || fail "$processors processors, ${available:-unknown} kB: $got jobs, not $expected"
done <<TABLE
16 $((8 * gib)) 8
4 $((32 * gib)) 4
8 $((gib / 2)) 1
8 $((3 * gib - 1)) 2
6 - 6
TABLE

mkdir -p "$work/bin" "$work/tree/scripts" "$work/build/app"
cp -r "$source_root/scripts/run" "$source_root/scripts/test" "$source_root/scripts/lib" "$work/tree/scripts/"
printf '#!/usr/bin/env bash\n' >"$work/tree/scripts/bootstrap"
log=$work/log
for tool in cmake ctest; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n' "$tool" "$log" >"$work/bin/$tool"
done
# ctest keeps the game's variables it was given, too.
printf 'env | grep "^ZANDREL_" >"%s" || true\n' "$work/ctest-env" >>"$work/bin/ctest"
# One processor: the number is then 1 whatever the memory does meanwhile.
printf '#!/usr/bin/env bash\necho 1\n' >"$work/bin/nproc"
printf '#!/usr/bin/env bash\n' >"$work/build/app/zandrel"
touch "$work/build/build.ninja"
chmod +x "$work"/bin/* "$work/tree/scripts"/* "$work/build/app/zandrel"

# Runs one script with ZANDREL_COMPILE_JOBS set to $2 (unset when "-"), and
# the variables NAME=value that follow.
run() {
  : >"$log"
  local jobs=()
  [ "$2" = "-" ] || jobs=(ZANDREL_COMPILE_JOBS="$2")
  env -u ZANDREL_COMPILE_JOBS "${jobs[@]}" CI= PATH="$work/bin:$PATH" ZANDREL_BUILD_DIR="$work/build" "${@:3}" \
    "$work/tree/scripts/$1" >"$work/out" 2>"$work/err"
}

machine=$(env -u ZANDREL_COMPILE_JOBS PATH="$work/bin:$PATH" \
  bash -c "source '$source_root/scripts/lib/compile-jobs.sh'; compile_jobs x")
[ "$machine" = 1 ] || fail "one processor gives $machine jobs"
for script in run test; do
  for chosen in 3 007 -; do
    expected=$chosen
    [ "$chosen" = "-" ] && expected=$machine
    [ "$chosen" = "007" ] && expected=7
    run "$script" "$chosen" || fail "scripts/$script with ZANDREL_COMPILE_JOBS=$chosen failed: $(cat "$work/err")"
    grep -q -- "^cmake -S \. -B $work/build -G Ninja .*-DZANDREL_COMPILE_JOBS=$expected\$" "$log" ||
      fail "scripts/$script with ZANDREL_COMPILE_JOBS=$chosen did not configure $expected jobs: $(cat "$log")"
    if [ "$script" = test ]; then
      grep -qx -- "cmake --build $work/build --parallel $expected" "$log" ||
        fail "scripts/test with ZANDREL_COMPILE_JOBS=$chosen did not build with $expected jobs: $(cat "$log")"
      grep -qx -- "ctest --no-tests=error --output-on-failure --parallel $expected" "$log" ||
        fail "scripts/test with ZANDREL_COMPILE_JOBS=$chosen did not run $expected tests at a time: $(cat "$log")"
    fi
  done
  for refused in 0 abc -2 1.5 " 2" 99999999999; do
    if run "$script" "$refused"; then
      fail "scripts/$script took ZANDREL_COMPILE_JOBS=\"$refused\""
      continue
    fi
    expected="scripts/$script: ZANDREL_COMPILE_JOBS must be a number of compile jobs, 1 or more, not \"$refused\""
    [ "$(cat "$work/err")" = "$expected" ] ||
      fail "scripts/$script refused ZANDREL_COMPILE_JOBS=\"$refused\" with: $(cat "$work/err")"
    [ -s "$log" ] && fail "scripts/$script built with ZANDREL_COMPILE_JOBS=\"$refused\": $(cat "$log")"
  done
done

# Both configure the folder alike, so the second of the two builds only
# what the first did not; scripts/run leaves a folder configured so as it is.
for sanitize in - ON; do
  settings=()
  [ "$sanitize" = - ] || settings=(ZANDREL_SANITIZE="$sanitize")
  run run 3 "${settings[@]}" || fail "scripts/run failed: $(cat "$work/err")"
  ran=$(grep -- "^cmake -S " "$log" || true)
  run test 3 "${settings[@]}" || fail "scripts/test failed: $(cat "$work/err")"
  tested=$(grep -- "^cmake -S " "$log" || true)
  [ -n "$ran" ] && [ "$ran" = "$tested" ] ||
    fail "ZANDREL_SANITIZE=$sanitize: scripts/run configured \"$ran\", scripts/test \"$tested\""
done
sanitize_cache=ZANDREL_SANITIZE:BOOL=OFF
printf 'ZANDREL_COMPILE_JOBS:STRING=3\n%s\nZANDREL_WERROR:BOOL=ON\n' "$sanitize_cache" >"$work/build/CMakeCache.txt"
run run 3 || fail "scripts/run failed: $(cat "$work/err")"
grep -q -- "^cmake -S " "$log" && fail "scripts/run configured a folder configured alike: $(cat "$log")"
printf 'ZANDREL_COMPILE_JOBS:STRING=3\n%s\nZANDREL_WERROR:BOOL=OFF\n' "$sanitize_cache" >"$work/build/CMakeCache.txt"
run run 3 || fail "scripts/run failed: $(cat "$work/err")"
grep -q -- "^cmake -S .*-DZANDREL_WERROR=ON" "$log" ||
  fail "scripts/run left a folder configured otherwise as it was: $(cat "$log")"
rm "$work/build/CMakeCache.txt"

# The tests see none of the game's own variables of the shell, so none can
# reach the player's real folders; the build's settings and the tests' own
# switches still reach them.
run test 2 ZANDREL_DOCUMENTS=/home/player/Zandrel/ ZANDREL_FULLSCREEN=1 ZANDREL_SANITIZE=OFF \
  ZANDREL_REFERENCE_FRAMES_WRITE=1 ||
  fail "scripts/test with the game's variables set failed: $(cat "$work/err")"
for gone in ZANDREL_DOCUMENTS ZANDREL_FULLSCREEN; do
  grep -q "^$gone=" "$work/ctest-env" && fail "scripts/test ran ctest with $gone: $(cat "$work/ctest-env")"
done
for kept in ZANDREL_COMPILE_JOBS=2 ZANDREL_BUILD_DIR="$work/build" ZANDREL_SANITIZE=OFF \
  ZANDREL_REFERENCE_FRAMES_WRITE=1; do
  grep -qx -- "$kept" "$work/ctest-env" || fail "scripts/test ran ctest without $kept: $(cat "$work/ctest-env")"
done

[ "$failures" -eq 0 ] || exit 1
echo "ok"
