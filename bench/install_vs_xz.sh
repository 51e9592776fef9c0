#!/usr/bin/env bash
# Times a silent install of a big product, as a whole process in a fresh emulated machine,
# against its lower bound on the same machine: `xz -d` of the same payload plus `cp -r` of
# the installed tree; and reports the install's peak memory. The payload xz decodes is the
# product package's own LZMA1 stream: a tar.xz would let xz copy the incompressible parts
# as stored LZMA2 chunks, which the package format does not have.
#
#   bench/install_vs_xz.sh [--quick] [--wine WIN32-BIN-DIR] [BIN-DIR]
#
# The product is the demo product grown to 200 MiB in 2,000 files (--quick: 8 MiB, for a
# smoke run). BIN-DIR holds setup-tool and setup-stub (default: build-bench/bin, then
# build/bin). Ratio: install / (xz -d + cp -r), in wall seconds (the install is mostly
# waiting for the disk) and CPU seconds; target at most 1.3. Peak memory target: 1.1 x
# payload + 32 MiB.
#
# With --wine, the same product is also built into the Windows stub of WIN32-BIN-DIR
# (make win32) and installed silently under Wine, in a fresh prefix prepared beforehand
# (tests/win32/wine_prefix.py); its wall time is reported against the same bound, with no
# target: most of it is Wine's file layer, not ours.
set -euo pipefail

size_mib=200
files=2000
wine_bin=""
while [ $# -gt 0 ]; do
  case "$1" in
  --quick) size_mib=8; files=300; shift ;;
  --wine) wine_bin="$2"; shift 2 ;;
  *) break ;;
  esac
done
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-}"
if [ -z "$bin" ]; then
  for candidate in "${KOVA_BIN_DIR:-}" "$root/build-bench/bin" "$root/build/bin"; do
    if [ -n "$candidate" ] && [ -x "$candidate/setup-tool" ] && [ -x "$candidate/setup-stub" ]; then
      bin="$candidate"; break
    fi
  done
fi
[ -x "$bin/setup-tool" ] && [ -x "$bin/setup-stub" ] ||
  { echo "install_vs_xz: no setup-tool and setup-stub found; build them or pass their folder" >&2; exit 2; }
for need in xz python3 /usr/bin/time tar; do
  command -v "$need" >/dev/null || { echo "install_vs_xz: $need is missing (scripts/install-deps)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/kova-install-vs-xz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The demo product at the size wanted, topped up with data files to the count wanted.
python3 "$root/demo/make-demo" "$work/demo" --size-mb "$size_mib" --files "$files" >/dev/null
payload_kib=$(du -sk --apparent-size "$work/demo/product" | cut -f1)
file_count=$(find "$work/demo/product" -type f | wc -l)

"$bin/setup-tool" build --setup "$work/demo/setup" --product "$work/demo/product" \
  --stub "$bin/setup-stub" -o "$work/KOVA-Setup.exe" >/dev/null

# Runs a command under /usr/bin/time; sets cpu (user + system seconds), wall, peak_kib.
measure() {
  local log="$work/time.log" user sys status=0
  /usr/bin/time -f '%e %U %S %M' -o "$log" "$@" >/dev/null 2>"$work/stderr" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; echo "install_vs_xz: $1 failed" >&2; exit 1; }
  read -r wall user sys peak_kib < <(tail -n 1 "$log")
  cpu=$(python3 -c "print(f'{$user + $sys:.2f}')")
}
sum() { python3 -c "print(f'{$1 + $2:.2f}')"; }
ratio() { python3 -c "print(f'{$1 / max($2, 0.001):.3f}')"; }

export SETUP_HOST_ROOT="$work/machine"
"$bin/setup-host" init >/dev/null 2>&1 || true
sync
measure "$work/KOVA-Setup.exe" '/AUTO=C:\Bench' /SILENT
ours_wall=$wall ours_cpu=$cpu ours_peak=$peak_kib
installed="$SETUP_HOST_ROOT/drive_c/Bench"
[ -f "$installed/Uninstall.dat" ] || { echo "install_vs_xz: the install left no Uninstall.dat" >&2; exit 1; }

# The Windows build of the same setup under Wine, timed from the start of the setup to its
# end (which waits for its elevated copy); preparing the prefix is not part of it.
wine_wall=""
if [ -n "$wine_bin" ]; then
  [ -f "$wine_bin/setup-stub.exe" ] ||
    { echo "install_vs_xz: no $wine_bin/setup-stub.exe: run make win32" >&2; exit 2; }
  command -v wine >/dev/null || { echo "install_vs_xz: wine is missing (scripts/install-win32-deps)" >&2; exit 2; }
  "$bin/setup-tool" build --setup "$work/demo/setup" --product "$work/demo/product" \
    --stub "$wine_bin/setup-stub.exe" -o "$work/KOVA-Setup-win32.exe" >/dev/null
  (
    export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    trap 'wineserver -k 2>/dev/null || true' EXIT
    python3 "$root/tests/win32/wine_prefix.py" init "$WINEPREFIX" >/dev/null
    sync
    measure wine "$work/KOVA-Setup-win32.exe" '/AUTO=C:\Bench' /SILENT
    [ -f "$WINEPREFIX/drive_c/Bench/Uninstall.dat" ] ||
      { echo "install_vs_xz: the install under Wine left no Uninstall.dat" >&2; exit 1; }
    echo "$wall" >"$work/wine-wall"
  )
  wine_wall=$(cat "$work/wine-wall")
  rm -rf "$work/wine"
fi

# The lower bound: decompress the same payload, copy the same tree. The payload is the
# product package's own raw LZMA1 stream (unscrambled, without its properties header, which
# xz takes as options), so that the bound decodes exactly what the install decodes.
"$bin/setup-tool" pack "$work/product.ipk" --level 4 "$work/demo/product" >/dev/null
python3 - "$work/product.ipk" "$work/product.raw" <<'PY'
import sys
package = open(sys.argv[1], 'rb').read()
stream = package[12:]
key = b'7305926184' * (len(stream) // 10 + 1)
plain = (int.from_bytes(stream, 'little') ^ int.from_bytes(key[:len(stream)], 'little'))
open(sys.argv[2], 'wb').write(plain.to_bytes(len(stream), 'little')[5:])
PY
sync
# Our stream has no end marker: xz reports an unexpected end after decoding everything.
measure_tolerant() {
  local log="$work/time.log" user sys
  /usr/bin/time -f '%e %U %S %M' -o "$log" "$@" >/dev/null 2>"$work/stderr" || true
  read -r wall user sys peak_kib < <(tail -n 1 "$log")
  cpu=$(python3 -c "print(f'{$user + $sys:.2f}')")
}
measure_tolerant xz -d --format=raw \
  --lzma1=dict=4MiB,lc=3,lp=0,pb=2,mode=fast,mf=hc4,nice=32,depth=16 -c "$work/product.raw"
xz_wall=$wall xz_cpu=$cpu
measure cp -r "$work/demo/product" "$work/copy"
bound_wall=$(sum "$xz_wall" "$wall") bound_cpu=$(sum "$xz_cpu" "$cpu")

limit_kib=$((payload_kib * 11 / 10 + 32 * 1024))
verdict=ok
[ "$ours_peak" -le "$limit_kib" ] || verdict="over $((limit_kib / 1024)) MiB"
printf 'payload %d MiB in %d files\n' $((payload_kib / 1024)) "$file_count"
printf '%-12s %9s %9s %9s\n' "" wall_s cpu_s peak_MiB
printf '%-12s %9s %9s %9d %s\n' install "$ours_wall" "$ours_cpu" $((ours_peak / 1024)) "$verdict"
printf '%-12s %9s %9s\n' "xz -d+cp -r" "$bound_wall" "$bound_cpu"
[ -z "$wine_wall" ] || printf '%-12s %9s\n' "wine-install" "$wine_wall"
printf '%-12s %9s %9s   (target 1.3)\n' ratio "$(ratio "$ours_wall" "$bound_wall")" \
  "$(ratio "$ours_cpu" "$bound_cpu")"
