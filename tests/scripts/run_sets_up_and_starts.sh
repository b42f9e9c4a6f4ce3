#!/usr/bin/env bash
# scripts/run on a machine that lacks a package, with fakes of dpkg-query,
# apt-get, apt-cache and cmake first on PATH and a fake game in an absolute
# build folder: bootstrap installs exactly the missing package, the build is
# asked for the game and its bundle, and the game starts from that folder
# without being pointed at a bundle. With nothing missing, nothing installs.
set -euo pipefail
source_root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tree/scripts" "$work/build/app"
cp -r "$source_root/scripts/run" "$source_root/scripts/bootstrap" "$source_root/scripts/lib" "$work/tree/scripts/"
log=$work/log

cat >"$work/bin/dpkg-query" <<FAKE
#!/usr/bin/env bash
# Every package is installed but the one named in MISSING.
shift 2
for p in "\$@"; do [ "\$p" = "\${MISSING:-}" ] || echo "\$p install ok installed"; done
FAKE
cat >"$work/bin/apt-cache" <<'FAKE'
#!/usr/bin/env bash
echo "  Candidate: 1.0"
FAKE
cat >"$work/bin/apt-get" <<FAKE
#!/usr/bin/env bash
echo "apt-get \$*" >>"$log"
FAKE
cat >"$work/bin/cmake" <<FAKE
#!/usr/bin/env bash
echo "cmake \$*" >>"$log"
FAKE
cat >"$work/build/app/zandrel" <<FAKE
#!/usr/bin/env bash
echo "game \$* resources=\${ZANDREL_RESOURCES:-none}" >>"$log"
FAKE
touch "$work/build/build.ninja"
chmod +x "$work"/bin/* "$work/build/app/zandrel"

fail() { echo "FAIL: $*"; cat "$log"; exit 1; }
run() { : >"$log"; PATH="$work/bin:$PATH" ZANDREL_BUILD_DIR="$work/build" "$work/tree/scripts/run" zandrel://abcd; }

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the fakes stand in for apt-get only when no sudo is needed"; exit 0
fi
MISSING=xdotool run
grep -qx "apt-get install -y -q --no-install-recommends xdotool" "$log" || fail "the missing package was not installed"
grep -qx "cmake --build $work/build --target zandrel bundle" "$log" || fail "the build was not asked for the game and bundle"
grep -qx "game zandrel://abcd resources=none" "$log" || fail "the game did not start from the build folder"

MISSING= run
grep -q "apt-get" "$log" && fail "a machine with every package installed something"
grep -qx "game zandrel://abcd resources=none" "$log" || fail "the second start did not start the game"
echo "ok"
