#!/usr/bin/env bash
# Side-by-side GPU cost of the scene graph's passes in two builds.
#
# Runs the frame renderer of build A and of build B alternately, one beat per
# process, for a number of rounds, and prints per beat and pass the median GPU
# ms of each build and their ratio (B / A). Alternating rounds keep a machine
# whose load drifts from favouring one build. Each build keeps its own
# environment map cache, so the first round of a build whose programs changed
# captures its maps once. Both builds run the show's warm-up renders, which
# compile every program's driver variants before the measured frames (a
# build's driver cache on disk can be evicted by other work on the machine;
# --no-warm-up skips them where a build can, for quick loops).
#
#   bench/pass_compare.sh [options] BUILD_A BUILD_B
#     --beats B1,B2,...   beats to measure (default 12,28)
#     --rounds N          alternating rounds (default 4)
#     --size WxH          picture size (default 1280x720)
#     --settle N          frames rendered before each still (default 4)
#     --cache-root DIR    parent of the two caches (default /tmp/pass_compare_cache)
#     --keep DIR          keep every run's output (stills and logs) under DIR
#     --no-warm-up        skip the warm-up renders where a build can
# Does not judge pictures: compare the kept stills separately.
set -euo pipefail

beats="12,28"
rounds=4
size="1280x720"
settle=4
cacheRoot="/tmp/pass_compare_cache"
keep=""
warmUp=1
while [[ $# -gt 0 ]]; do
  case "$1" in
    --beats) beats="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --cache-root) cacheRoot="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --no-warm-up) warmUp=0; shift ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    --*) echo "pass_compare: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [[ $# -ne 2 ]]; then
  echo "usage: pass_compare.sh [options] BUILD_A BUILD_B (see --help)" >&2
  exit 2
fi
builds=("$1" "$2")
# Older builds have neither the environment map cache nor --no-warm-up: they
# run the show's whole load in every process.
fastLoad=()
askWarmUp=()
for b in "${builds[@]}"; do
  if [[ ! -x "$b/hosttools/frame_renderer" ]]; then
    echo "pass_compare: no frame renderer in $b/hosttools" >&2
    exit 1
  fi
  if "$b/hosttools/frame_renderer" --help 2>&1 | grep -q -- --no-warm-up; then fastLoad+=(1); else fastLoad+=(0); fi
  # Newer builds skip the warm-up unless asked for it.
  if "$b/hosttools/frame_renderer" --help 2>&1 | grep -qE -- '^ +--warm-up'; then askWarmUp+=(1); else askWarmUp+=(0); fi
done

work="${keep:-$(mktemp -d /tmp/pass_compare.XXXXXX)}"
mkdir -p "$work" "$cacheRoot/a" "$cacheRoot/b"
results="$work/results.txt"
: > "$results"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

IFS=',' read -r -a beatList <<< "$beats"
# Without the warm-up, one unmeasured run of every beat per build first: the
# driver compiles a program's variants on first use (into its disk cache),
# which would land in the first round's figures.
for k in 0 1; do
  [[ $warmUp -eq 1 ]] && break
  for beat in "${beatList[@]}"; do
  label=$([[ $k -eq 0 ]] && echo a || echo b)
  loadOptions=()
  if [[ ${fastLoad[$k]} -eq 1 ]]; then loadOptions=(--no-warm-up --cache "$cacheRoot/$label"); fi
  mkdir -p "$work/$label/first"
  if ! "${builds[$k]}/hosttools/frame_renderer" --size "$size" --beats "$beat" --settle 2 \
      "${loadOptions[@]}" --out "$work/$label/first" > "$work/$label/first/log" 2>&1; then
    echo "pass_compare: build $label failed (see $work/$label/first/log)" >&2
    exit 1
  fi
  done
done
for ((round = 1; round <= rounds; ++round)); do
  # Alternate which build goes first, so neither always runs after the other.
  if ((round % 2 == 1)); then order=(0 1); else order=(1 0); fi
  for beat in "${beatList[@]}"; do
    for k in "${order[@]}"; do
      label=$([[ $k -eq 0 ]] && echo a || echo b)
      out="$work/$label/round$round"
      mkdir -p "$out"
      log="$out/beat$beat.log"
      loadOptions=()
      if [[ ${fastLoad[$k]} -eq 1 ]]; then
        loadOptions=(--cache "$cacheRoot/$label")
        [[ $warmUp -eq 0 ]] && loadOptions+=(--no-warm-up)
        [[ $warmUp -eq 1 && ${askWarmUp[$k]} -eq 1 ]] && loadOptions+=(--warm-up)
      fi
      if ! "${builds[$k]}/hosttools/frame_renderer" --size "$size" --beats "$beat" --settle "$settle" \
          --profile "${loadOptions[@]}" --out "$out" > "$log" 2>&1; then
        echo "pass_compare: build $label failed at beat $beat (see $log)" >&2
        exit 1
      fi
      line=$(grep '^scene graph, GPU ms per node' "$log" || true)
      if [[ -z "$line" ]]; then
        echo "pass_compare: no profile in $log" >&2
        exit 1
      fi
      # One row per pass: build beat node ms.
      for field in ${line#*:}; do
        case "$field" in
          *:*) echo "$label $beat ${field%%:*} ${field#*:}" >> "$results" ;;
        esac
      done
      total=$(sed -n 's/.*total \([0-9.]*\).*/\1/p' <<< "$line")
      echo "$label $beat total $total" >> "$results"
      # The post graph's total, the same work in both builds: the load a run
      # met, for the ratios per post-graph ms.
      post=$(sed -n 's/^post graph, GPU ms per node.*total \([0-9.]*\).*/\1/p' "$log")
      echo "$label $beat post $post" >> "$results"
      echo "round $round beat $beat build $label: scene total $total ms" >&2
    done
  done
done

# Medians per (beat, node) and the ratio of B to A.
python3 - "$results" <<'EOF'
import sys, statistics
names = {"1": "coarse", "2": "G-buffer", "3": "occlusion", "4": "upsample", "5": "reflection",
         "6": "firefly", "7": "pyramid", "8": "final shading", "total": "scene total"}
rows = {}
posts = {}
for line in open(sys.argv[1]):
    build, beat, node, ms = line.split()
    if node == "post":
        posts.setdefault((build, beat), []).append(float(ms))
        continue
    rows.setdefault((beat, node), {}).setdefault(build, []).append(float(ms))
def order(key):
    beat, node = key
    return (float(beat), 99 if node == "total" else int(node))
# The second ratio divides each run's figure by that run's post-graph total
# before the medians: on a machine whose load swings between runs it shows
# the builds' difference where the plain ratio shows the load.
rounds = len(next(iter(rows.values()))["a"])
print(f"{'beat':>5} {'pass':<14} {'A ms':>9} {'B ms':>9} {'B/A':>6} {'B/A per post ms':>16}  (medians of {rounds} rounds)")
for key in sorted(rows, key=order):
    a = statistics.median(rows[key]["a"])
    b = statistics.median(rows[key]["b"])
    ratio = b / a if a > 0 else float("nan")
    na = statistics.median(x / p for x, p in zip(rows[key]["a"], posts[("a", key[0])]) if p > 0)
    nb = statistics.median(x / p for x, p in zip(rows[key]["b"], posts[("b", key[0])]) if p > 0)
    normalized = nb / na if na > 0 else float("nan")
    print(f"{key[0]:>5} {names.get(key[1], key[1]):<14} {a:9.1f} {b:9.1f} {ratio:6.2f} {normalized:16.2f}")
EOF
echo "runs kept in $work" >&2
