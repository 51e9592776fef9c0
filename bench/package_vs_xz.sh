#!/usr/bin/env bash
# Times our package reading and writing against xz on the same raw LZMA1 stream and settings,
# and reports our peak memory.
#
#   bench/package_vs_xz.sh [--quick] [SETUP-TOOL]
#
# LEVELS (default "4 9") picks the levels, PAYLOAD_MIB the payload's size. REPS (default 1)
# repeats every measurement and keeps the run with the least CPU time, which steadies the
# figures on a busy machine.
#
# The payload is 256 MiB (--quick: 8 MiB, for a CI smoke run) of 64 KiB runs, alternately
# text and random bytes, from a fixed seed. Reading: `setup-tool verify` (decode, length,
# CRC, file table) against `xz -d --format=raw` decoding the same unscrambled stream. Writing:
# `setup-tool pack` at levels 4 and 9 against `xz --format=raw` with the encoder settings our
# levels use. Ratios are ours / xz in CPU seconds (user + system; wall time is shown too but
# swings on a shared machine); targets: at most 1.10 both ways, reading peak at most
# 1.2 x payload + 16 MiB.
set -euo pipefail

size_mib=${PAYLOAD_MIB:-256}
if [ "${1:-}" = "--quick" ]; then
  size_mib=8
  shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:-}"
if [ -z "$tool" ]; then
  for candidate in "${KOVA_BIN_DIR:-}/setup-tool" "$root/build-bench/bin/setup-tool" \
                   "$root/build/bin/setup-tool"; do
    if [ -x "$candidate" ]; then tool="$candidate"; break; fi
  done
fi
[ -x "$tool" ] || { echo "package_vs_xz: no setup-tool found; build it or pass its path" >&2; exit 2; }
for need in xz python3 /usr/bin/time; do
  command -v "$need" >/dev/null || { echo "package_vs_xz: $need is missing (scripts/install-deps)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/kova-package-vs-xz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

python3 - "$work/payload" "$size_mib" <<'PY'
import random, sys
path, size = sys.argv[1], int(sys.argv[2]) << 20
rng = random.Random(20261212)
words = [''.join(rng.choice('etaoinshrdlucmfwyp') for _ in range(rng.randint(2, 9)))
         for _ in range(4000)]
text = ' '.join(rng.choices(words, k=1_500_000)).encode()
run = 64 << 10
with open(path, 'wb') as out:
    for i in range(size // run):
        if i % 2:
            out.write(rng.randbytes(run))
        else:
            start = rng.randrange(len(text) - run)
            out.write(text[start:start + run])
PY

# The unscrambled stream without its 5-byte properties header, which xz takes as options.
unscramble() {
  python3 - "$1" "$2" <<'PY'
import sys
package = open(sys.argv[1], 'rb').read()
stream = package[12:]
key = b'7305926184' * (len(stream) // 10 + 1)
plain = (int.from_bytes(stream, 'little') ^ int.from_bytes(key[:len(stream)], 'little'))
open(sys.argv[2], 'wb').write(plain.to_bytes(len(stream), 'little')[5:])
PY
}

# Runs a command REPS times under /usr/bin/time; sets cpu (user + system seconds), wall and
# peak_kib of the run with the least CPU time, and last_status.
measure() {
  local log="$work/time.log" user sys w p c rep
  cpu=""
  for ((rep = 0; rep < ${REPS:-1}; rep++)); do
    last_status=0
    /usr/bin/time -f '%e %U %S %M' -o "$log" "$@" >/dev/null 2>"$work/stderr" || last_status=$?
    # A failing command gets a "Command exited with non-zero status" line first.
    read -r w user sys p < <(tail -n 1 "$log")
    c=$(python3 -c "print(f'{$user + $sys:.2f}')")
    if [ -z "$cpu" ] || python3 -c "import sys; sys.exit(0 if $c < $cpu else 1)"; then
      cpu=$c wall=$w peak_kib=$p
    fi
  done
}

ratio() { python3 -c "print(f'{$1 / max($2, 0.001):.3f}')"; }

declare -A xz_options=(
  [4]="dict=4MiB,lc=3,lp=0,pb=2,mode=fast,mf=hc4,nice=32,depth=16"
  [9]="dict=64MiB,lc=3,lp=0,pb=2,mode=normal,mf=bt4,nice=64,depth=48"
)
payload_kib=$((size_mib * 1024))
limit_kib=$((payload_kib * 12 / 10 + 16 * 1024))

printf 'payload %d MiB; setup-tool %s\n' "$size_mib" "$tool"
printf '%-14s %9s %9s %7s %10s %10s %9s\n' step ours_cpu xz_cpu ratio ours_wall xz_wall peak_MiB
for level in ${LEVELS:-4 9}; do
  measure "$tool" pack "$work/p$level.ipk" --level "$level" --name payload.bin="$work/payload"
  [ "$last_status" -eq 0 ] || { cat "$work/stderr" >&2; exit 1; }
  our_cpu=$cpu our_wall=$wall our_peak=$peak_kib
  measure xz --format=raw --lzma1="${xz_options[$level]}" -T1 -c -k "$work/payload"
  printf '%-14s %9s %9s %7s %10s %10s %9d\n' "write level $level" "$our_cpu" "$cpu" \
    "$(ratio "$our_cpu" "$cpu")" "$our_wall" "$wall" $((our_peak / 1024))

  measure "$tool" verify "$work/p$level.ipk"
  [ "$last_status" -eq 0 ] || { cat "$work/stderr" >&2; exit 1; }
  our_cpu=$cpu our_wall=$wall our_peak=$peak_kib
  unscramble "$work/p$level.ipk" "$work/raw$level"
  # Our stream has no end marker, so xz reports an unexpected end after it has decoded
  # everything; that is expected here.
  measure xz -d --format=raw --lzma1="${xz_options[$level]}" -c "$work/raw$level"
  if [ "$last_status" -ne 0 ] && ! grep -q 'Unexpected end of input' "$work/stderr"; then
    cat "$work/stderr" >&2
    exit 1
  fi
  verdict=ok
  [ "$our_peak" -le "$limit_kib" ] || verdict="over $((limit_kib / 1024)) MiB"
  printf '%-14s %9s %9s %7s %10s %10s %9d %s\n' "read level $level" "$our_cpu" "$cpu" \
    "$(ratio "$our_cpu" "$cpu")" "$our_wall" "$wall" $((our_peak / 1024)) "$verdict"
done
