#!/usr/bin/env bash
# compare.sh — whole-process time and peak memory of snorkelbun beside the tools users would pick.
#
#   bench/compare.sh [PROGRAM [NAME=OTHER...]]   PROGRAM defaults to build/snorkelbun
#
# Each comparison runs the two commands in turn, several rounds (A B, then B A, ...), through
# hyperfine after a warm-up, and prints both commands, their medians over all rounds and the
# ratio of the medians. Peak memory is GNU time's maximum resident set size. ROUNDS=N scales
# the number of rounds (default 1: the counts below). Each NAME=OTHER adds two rows, the small
# and the largest game of PROGRAM against those of OTHER, another build of snorkelbun (shown as
# NAME/snorkelbun), which have no target: what a way of building costs.
set -euo pipefail
cd "$(dirname "$0")/.."

absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
program=${1:-build/snorkelbun}
[ -x "$program" ] || { echo "compare.sh: no program at $program (run make build)" >&2; exit 1; }
program=$(absolute "$program")
(($#)) && shift
variant_names=()
variant_programs=()
for variant in "$@"; do
  [[ $variant == ?*=?* && -x ${variant#*=} ]] ||
    { echo "compare.sh: $variant is not NAME=PROGRAM, a built program" >&2; exit 1; }
  variant_names+=("${variant%%=*}")
  variant_programs+=("$(absolute "${variant#*=}")")
done
scale=${ROUNDS:-1}

bench/install_tools.sh tools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The answers of each session: consent, start, then per game letters, symbols, digits and word;
# the input ends at the menu after the last game.
printf 'yes\n\n1000000\n1000000\n1000000\nhello\n' >"$work/largest_game.txt"
printf 'yes\n\n8\n4\n4\nhello\n' >"$work/small_game.txt"
# many_games N: the small game N times in one session, an empty menu answer between games.
many_games() {
  printf 'yes\n\n'
  for ((i = 1; i < $1; i++)); do printf '8\n4\n4\nhello\n\n'; done
  printf '8\n4\n4\nhello\n'
}
many_games 1000 >"$work/small_games_1000.txt"
many_games 100000 >"$work/small_games_100000.txt"

# What a command looks like in the table: the work folder left out, the programs by name.
shown() {
  local c=${1//"$work"\//} i
  for i in "${!variant_programs[@]}"; do
    c=${c//"${variant_programs[i]}"/${variant_names[i]}/snorkelbun}
  done
  echo "${c//"$program"/snorkelbun}"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds as milliseconds with three significant digits at least.
ms() { awk -v s="$1" 'BEGIN { m = s * 1000; printf(m >= 100 ? "%.0f ms" : m >= 10 ? "%.1f ms" : "%.2f ms", m) }'; }

rows=()
verdicts=()

# compare NAME COMMAND_A COMMAND_B ROUNDS RUNS_PER_ROUND [TARGET_RATIO TARGET_TEXT]
compare() {
  local name=$1 a=$2 b=$3 rounds=$(($4 * scale)) runs=$5 target=${6:-} target_text=${7:-}
  local times_a="$work/a.times" times_b="$work/b.times"
  : >"$times_a"
  : >"$times_b"
  echo "== $name: $rounds rounds of $runs runs each" >&2
  for ((round = 1; round <= rounds; round++)); do
    local warmup=0 first=$a second=$b
    ((round == 1)) && warmup=1
    ((round % 2 == 0)) && first=$b second=$a
    hyperfine --style none --warmup "$warmup" --runs "$runs" --export-json "$work/round.json" \
      "$first" "$second" >/dev/null 2>&1
    jq -r --arg c "$a" '.results[] | select(.command == $c) | .times[]' "$work/round.json" >>"$times_a"
    jq -r --arg c "$b" '.results[] | select(.command == $c) | .times[]' "$work/round.json" >>"$times_b"
  done
  local median_a median_b ratio verdict
  median_a=$(median <"$times_a")
  median_b=$(median <"$times_b")
  ratio=$(awk -v a="$median_a" -v b="$median_b" 'BEGIN { printf "%.4f", a / b }')
  verdict=
  if [ -n "$target" ]; then
    verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "met" : "MISSED" }')
    verdicts+=("$verdict")
  fi
  rows+=("| $name | \`$(shown "$a")\` | $(ms "$median_a") | \`$(shown "$b")\` | $(ms "$median_b") | $ratio | $target_text | $verdict |")
}

# Peak resident set in MiB of the program on the answers in file $1, the median of three runs.
peak_mib() {
  for _ in 1 2 3; do
    /usr/bin/time -f '%M' -o "$work/peak" "$program" <"$work/$1" >/dev/null 2>&1
    tail -n 1 "$work/peak"
  done | median | awk '{ printf "%.1f", $1 / 1024 }'
}

largest="$program < $work/largest_game.txt > /dev/null"
small="$program < $work/small_game.txt > /dev/null"
many="$program < $work/small_games_100000.txt > /dev/null"

compare "largest game vs pwgen" "$largest" "pwgen -s -y 3000000 1 > /dev/null" 5 1 0.0333 "≤ 1/30"
compare "largest game vs keepassxc-cli" "$largest" \
  "keepassxc-cli generate -L 3000000 -l -U -n -s > /dev/null" 5 1 0.0167 "≤ 1/60"
compare "largest game vs the kernel's bytes" "$largest" \
  "head -c 9050000 /dev/urandom > /dev/null" 10 3 3 "≤ 3"
compare "small game vs pwgen" "$small" "pwgen -s -y 16 1 > /dev/null" 10 30 1.5 "≤ 1.5"
for i in "${!variant_programs[@]}"; do
  other=${variant_programs[i]}
  compare "small game vs ${variant_names[i]}" "$small" "$other < $work/small_game.txt > /dev/null" 10 30
  compare "largest game vs ${variant_names[i]}" "$largest" \
    "$other < $work/largest_game.txt > /dev/null" 5 3
done

echo "== peak memory" >&2
peak_largest=$(peak_mib largest_game.txt)
peak_one=$(peak_mib small_game.txt)
peak_thousand=$(peak_mib small_games_1000.txt)
peak_many=$(peak_mib small_games_100000.txt)
memory_verdict=$(awk -v p="$peak_largest" 'BEGIN { print (p <= 16) ? "met" : "MISSED" }')
# Flat: 100,000 games in one process hold no more than 1,000 games do, give or take 5%. (The
# first games still grow the block of random bytes to its full size.)
flat_ratio=$(awk -v m="$peak_many" -v o="$peak_thousand" 'BEGIN { printf "%.2f", m / o }')
flat_verdict=$(awk -v r="$flat_ratio" 'BEGIN { print (r <= 1.05) ? "met" : "MISSED" }')
verdicts+=("$memory_verdict" "$flat_verdict")

echo
echo "Whole-process medians on $(nproc) x $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || uname -m), $(uname -sr)"
echo
echo "| case | command A | median A | command B | median B | A/B | target | |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "| peak memory (maximum resident set) | command | MiB | target | |"
echo "|---|---|---|---|---|"
echo "| largest game | \`$(shown "$largest")\` | $peak_largest | ≤ 16 | $memory_verdict |"
echo "| one small game | \`$(shown "$small")\` | $peak_one | | |"
echo "| 1,000 small games | \`$(shown "$program < $work/small_games_1000.txt > /dev/null")\` | $peak_thousand | | |"
echo "| 100,000 small games | \`$(shown "$many")\` | $peak_many | flat: $flat_ratio x 1,000 games | $flat_verdict |"
echo
echo "largest_game.txt: yes, start, 1000000, 1000000, 1000000, hello, end of input at the menu;"
echo "small_game.txt: yes, start, 8, 4, 4, hello, end of input; small_games_N.txt: the same game"
echo "N times with an empty menu answer between games."
for i in "${!variant_programs[@]}"; do
  echo "${variant_names[i]}/snorkelbun: ${variant_programs[i]#"$PWD"/}."
done
echo
missed=0
for verdict in "${verdicts[@]}"; do [ "$verdict" = met ] || missed=$((missed + 1)); done
if ((missed)); then echo "Targets missed in this run: $missed of ${#verdicts[@]}."; else echo "Every target met in this run."; fi
