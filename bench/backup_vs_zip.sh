#!/usr/bin/env bash
# Times the backup's zip writer (`setup-tool zip`) against `zip -r -6 -q` on the same tree of
# an installation's size: 200 MiB in 2,000 files (--quick: 8 MiB in 200 files), made with a
# fixed seed: text-like files (settings, scripts, language files), binary-like files that
# compress about half (libraries) and random files (media), most of them small, a few of
# several MiB and two large ones (25 and 12.5 MiB), as in an installed player.
#
#   bench/backup_vs_zip.sh [--quick] [BIN-DIR]
#
# BIN-DIR holds setup-tool (default: $KOVA_BIN_DIR, build-bench/bin, then build/bin). Each
# side runs three times on a warm page cache (--quick: once) and its fastest wall time counts.
# Standard output is one line per measure, wall time (backup_vs_zip) and CPU time
# (backup_vs_zip_cpu):
#   NAME ours_seconds theirs_seconds ratio ours_bytes theirs_bytes
# with ratio = ours / theirs in time; targets: wall time ratio at most 0.7, size at most
# 1.02 x. Our writer uses both cores, so its CPU time ratio is higher than its wall ratio.
# A summary with the size ratio goes to standard error.
set -euo pipefail

size_mib=200
files=2000
runs=3
if [ "${1:-}" = "--quick" ]; then
  size_mib=8
  files=200
  runs=1
  shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-}"
if [ -z "$bin" ]; then
  for candidate in "${KOVA_BIN_DIR:-}" "$root/build-bench/bin" "$root/build/bin"; do
    if [ -n "$candidate" ] && [ -x "$candidate/setup-tool" ]; then
      bin="$candidate"; break
    fi
  done
fi
[ -x "$bin/setup-tool" ] ||
  { echo "backup_vs_zip: no setup-tool found; build it or pass its folder" >&2; exit 2; }
for need in zip python3; do
  command -v "$need" >/dev/null || { echo "backup_vs_zip: $need is missing (scripts/install-deps)" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/kova-backup-vs-zip.XXXXXX")"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"

python3 - "$tree" "$size_mib" "$files" <<'PY'
import os, random, sys
tree, total, count = sys.argv[1], int(sys.argv[2]) << 20, int(sys.argv[3])
rng = random.Random(20261212)
words = [''.join(rng.choice('etaoinshrdlucmfwypvbgkqjxz') for _ in range(rng.randint(2, 10)))
         for _ in range(5000)]
lines = []
for i in range(60000):
    lines.append('%s=%s %d' % (rng.choice(words).capitalize(),
                               ' '.join(rng.choices(words, k=rng.randint(1, 8))),
                               rng.randrange(100000)))
text = ('\r\n'.join(lines) + '\r\n').encode()
# Libraries: code-like runs of a small alphabet, repeated records and some random tables.
parts = []
while sum(map(len, parts)) < (6 << 20):
    kind = rng.random()
    if kind < 0.5:
        parts.append(bytes(rng.choices(b'\x00\x01\x08\x0f\x24\x44\x48\x89\x8b\xc3\xe8\xff',
                                       k=rng.randint(64, 4096))))
    elif kind < 0.8:
        record = rng.randbytes(rng.randint(8, 48))
        parts.append(record * rng.randint(4, 64))
    else:
        parts.append(rng.randbytes(rng.randint(64, 2048)))
binary = b''.join(parts)

# Sizes: log-normal, many small files and a few of some MiB; then a large library (file 1)
# and a large media file (file 3) of an eighth and a sixteenth of the total, which the
# writer streams instead of compressing them whole.
weights = [rng.lognormvariate(0, 1.6) for _ in range(count)]
large = {1: total // 8, 3: total // 16}
scale = (total - sum(large.values())) / sum(w for i, w in enumerate(weights) if i not in large)
sizes = [large.get(i, int(w * scale)) for i, w in enumerate(weights)]
sizes[0] += total - sum(sizes)

def pick(blob, n):
    if n <= len(blob):
        start = rng.randrange(len(blob) - n + 1)
        return blob[start:start + n]
    return (blob * (n // len(blob) + 1))[:n]

for i, size in enumerate(sizes):
    kind = i % 4
    folder = os.path.join(tree, 'Program' if i % 5 else 'Profiles', 'Set%02d' % (i // 100),
                          'Sub%d' % (i % 3))
    os.makedirs(folder, exist_ok=True)
    ext = ('.ini', '.dll', '.lng', '.png')[kind]
    with open(os.path.join(folder, 'file%04d%s' % (i, ext)), 'wb') as out:
        if kind == 0 or kind == 2:
            out.write(pick(text, size))
        elif kind == 1:
            out.write(pick(binary, size))
        else:
            out.write(rng.randbytes(size))
PY
tree_bytes=$(du -sb --apparent-size "$tree" | cut -f1)
file_count=$(find "$tree" -type f | wc -l)
find "$tree" -type f -exec cat {} + >/dev/null # a warm page cache for both sides

# Runs a command `runs` times; prints its fastest wall time and its fewest CPU seconds (user
# and system, of all its processes), in seconds, and its peak memory in MiB. On a machine that
# others share, CPU time is the steadier of the two.
best_time() {
  python3 - "$runs" "$@" <<'PY'
import resource, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
wall = cpu = None
peak = 0
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    used = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    wall = elapsed if wall is None else min(wall, elapsed)
    cpu = used if cpu is None else min(cpu, used)
    peak = max(peak, after.ru_maxrss // 1024)
print('%.3f %.3f %d' % (wall, cpu, peak))
PY
}

read -r ours_s ours_cpu ours_mib < <(best_time "$bin/setup-tool" zip "$work/ours.zip" "$tree")
read -r theirs_s theirs_cpu _ < <(cd "$tree" &&
  best_time sh -c 'rm -f "$1" && zip -r -6 -q "$1" .' zip "$work/theirs.zip")
ours_b=$(stat -c %s "$work/ours.zip")
theirs_b=$(stat -c %s "$work/theirs.zip")
python3 -c "import zipfile, sys; z = zipfile.ZipFile(sys.argv[1]); sys.exit(z.testzip() is not None)" \
  "$work/ours.zip" || { echo "backup_vs_zip: our archive does not test clean" >&2; exit 1; }

ratio() { python3 -c "print(f'{$1 / max($2, 0.001):.3f}')"; }
time_ratio=$(ratio "$ours_s" "$theirs_s")
cpu_ratio=$(ratio "$ours_cpu" "$theirs_cpu")
size_ratio=$(python3 -c "print(f'{$ours_b / $theirs_b:.4f}')")
echo "backup_vs_zip $ours_s $theirs_s $time_ratio $ours_b $theirs_b"
echo "backup_vs_zip_cpu $ours_cpu $theirs_cpu $cpu_ratio $ours_b $theirs_b"
printf 'backup_vs_zip: %d MiB in %d files; wall time ratio %s (target 0.7), CPU time ratio %s,\n' \
  $((tree_bytes >> 20)) "$file_count" "$time_ratio" "$cpu_ratio" >&2
printf 'backup_vs_zip: size ratio %s (target 1.02); our peak memory %d MiB\n' "$size_ratio" \
  "$ours_mib" >&2
