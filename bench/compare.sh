#!/usr/bin/env bash
# compare.sh — whole-process time and peak memory of snorkelbun beside the tools users would pick,
# and how its time grows with the password's length.
#
#   bench/compare.sh [PROGRAM [NAME=OTHER...]]   PROGRAM defaults to build/snorkelbun
#
# Each comparison runs its commands in turn, several rounds (A B, then B A, ...; with three
# commands A B C, B C A, C A B), through hyperfine after a warm-up, and prints the commands, their
# medians over all rounds and the ratio of the medians. Peak memory is GNU time's maximum
# resident set size. ROUNDS=N scales the number of rounds (default 1: the counts below). Each
# NAME=OTHER is another build of snorkelbun (shown as NAME/snorkelbun). Where bench/without/ has
# NAME.patch, OTHER is the program without the piece that patch takes out (bench/without.sh
# builds it), and its rows go to the table of what each piece buys: for each case the patch's
# "# cases:" line names, PROGRAM against OTHER, the ratio of the medians and the range of the
# rounds' own ratios, the peak memory of both, and the lines the patch takes out of src/; a
# patch with a "# cost: RATIO" line takes out a measure for secrets instead, and its rows go to
# a table of what each measure costs, against that ratio as the target. Any
# other NAME=OTHER adds two rows to the first table, the small and the largest game of PROGRAM
# against those of OTHER, which have no target: what a way of building costs. ONLY=pieces times
# the pieces' rows alone and prints their table. The scaling table times the program, pwgen and
# the kernel's bytes at 16 to 3,000,000 characters and plots them, log-log, as SVG into PLOT
# (default build/bench/bench-scaling.svg; `make bench-readme` copies it to doc/bench-scaling.svg,
# which README shows). Every table and the plot name the machine they were measured on.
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
# The cases of a piece: the words of its patch's "# cases:" line.
piece_cases() { sed -n 's/^# cases: *//p' "bench/without/$1.patch" | head -n 1; }
# The most a measure for secrets may cost, the ratio on its patch's "# cost:" line: a patch with
# one takes out such a measure, not a piece for speed, and its rows go to a table of their own.
piece_cost() { sed -n 's/^# cost: *//p' "bench/without/$1.patch" | head -n 1; }
for i in "${!variant_names[@]}"; do
  patch=bench/without/${variant_names[i]}.patch
  [ -f "$patch" ] || continue
  for case_name in $(piece_cases "${variant_names[i]}"); do
    [[ " small largest games passwords pipe word " == *" $case_name "* ]] ||
      { echo "compare.sh: $patch: no case $case_name (small largest games passwords pipe word)" >&2
        exit 1; }
  done
done
scale=${ROUNDS:-1}
plot=${PLOT:-build/bench/bench-scaling.svg}

bench/install_tools.sh tools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every program is timed from a copy in the work folder, written whole by cp, as an installed
# program is: how its file was written (the linker's writes, or one copy) changes how the kernel
# caches it, and that alone made the same small game 8% slower or faster here.
variant_sources=("${variant_programs[@]}")
mkdir "$work/programs"
cp "$program" "$work/programs/snorkelbun"
program=$work/programs/snorkelbun
for i in "${!variant_programs[@]}"; do
  mkdir "$work/programs/${variant_names[i]}"
  cp "${variant_programs[i]}" "$work/programs/${variant_names[i]}/snorkelbun"
  variant_programs[i]=$work/programs/${variant_names[i]}/snorkelbun
done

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
many_games 10000 >"$work/small_games_10000.txt"
many_games 100000 >"$work/small_games_100000.txt"
# The longest word the program takes, 16 MiB of ASCII letters, in the small game.
{
  printf 'yes\n\n8\n4\n4\n'
  head -c $((16 << 20)) /dev/zero | tr '\0' 'w'
  printf '\n'
} >"$work/longest_word.txt"

# The machine, as every table and the plot name it: CPU model, cores, system, kernel.
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
[ -n "$cpu" ] || cpu=$(sysctl -n machdep.cpu.brand_string 2>/dev/null || uname -m)
system=$(awk -F= '$1 == "PRETTY_NAME" { gsub(/"/, "", $2); print $2 }' /etc/os-release 2>/dev/null ||
  true)
[ -n "$system" ] || system=$(uname -s)
cores=$(nproc 2>/dev/null || sysctl -n hw.ncpu)
machine="$cpu, $cores cores, $system, $(uname -sr)"

# What a command looks like in the table: the work folder left out, the programs by name.
shown() {
  local c=$1 i
  for i in "${!variant_programs[@]}"; do
    c=${c//"${variant_programs[i]}"/${variant_names[i]}/snorkelbun}
  done
  c=${c//"$program"/snorkelbun}
  echo "${c//"$work"\//}"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds as milliseconds with three significant digits at least.
ms() { awk -v s="$1" 'BEGIN { m = s * 1000; printf(m >= 100 ? "%.0f ms" : m >= 10 ? "%.1f ms" : "%.2f ms", m) }'; }

rows=()
verdicts=()

# alternate ROUNDS RUNS_PER_ROUND COMMAND...: runs the commands through hyperfine, round after
# round, each round starting one command further on (A B, B A, ... or A B C, B C A, C A B, ...),
# and sets medians[i] to the median over all rounds of command i, in seconds; $work/i.rounds
# holds the median of each round, a line each.
medians=()
alternate() {
  local rounds=$(($1 * scale)) runs=$2 round i warmup
  shift 2
  local commands=("$@") order
  for i in "${!commands[@]}"; do : >"$work/$i.times" && : >"$work/$i.rounds"; done
  for ((round = 1; round <= rounds; round++)); do
    warmup=0
    ((round == 1)) && warmup=1
    order=()
    for i in "${!commands[@]}"; do
      order+=("${commands[(i + round - 1) % ${#commands[@]}]}")
    done
    hyperfine --style none --warmup "$warmup" --runs "$runs" --export-json "$work/round.json" \
      "${order[@]}" >/dev/null 2>&1
    for i in "${!commands[@]}"; do
      jq -r --arg c "${commands[i]}" '.results[] | select(.command == $c) | .times[]' \
        "$work/round.json" | tee -a "$work/$i.times" | median >>"$work/$i.rounds"
    done
  done
  medians=()
  for i in "${!commands[@]}"; do medians+=("$(median <"$work/$i.times")"); done
}

# compare NAME COMMAND_A COMMAND_B ROUNDS RUNS_PER_ROUND [TARGET_RATIO TARGET_TEXT]
compare() {
  local name=$1 a=$2 b=$3 rounds=$4 runs=$5 target=${6:-} target_text=${7:-}
  echo "== $name: $((rounds * scale)) rounds of $runs runs each" >&2
  alternate "$rounds" "$runs" "$a" "$b"
  local median_a=${medians[0]} median_b=${medians[1]} ratio verdict
  ratio=$(awk -v a="$median_a" -v b="$median_b" 'BEGIN { printf "%.4f", a / b }')
  verdict=
  if [ -n "$target" ]; then
    verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "met" : "MISSED" }')
    verdicts+=("$verdict")
  fi
  rows+=("| $name | \`$(shown "$a")\` | $(ms "$median_a") | \`$(shown "$b")\` | $(ms "$median_b") | $ratio | $target_text | $verdict |")
}

# Peak resident set in MiB of the program on the answers in file $1, the median of five runs, to
# the hundredth: the flatness checks compare peaks below 1 MiB, where a tenth is 10% of them.
peak_mib() {
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$work/peak" "$program" <"$work/$1" >/dev/null 2>&1
    tail -n 1 "$work/peak"
  done | median | awk '{ printf "%.2f", $1 / 1024 }'
}

largest="$program < $work/largest_game.txt > /dev/null"
small="$program < $work/small_game.txt > /dev/null"
many="$program < $work/small_games_100000.txt > /dev/null"

# What each piece that exists only for speed buys: the program against the build without it,
# in each case its patch names. A case's command, given the program:
case_command() {
  case $2 in
    small) echo "$1 < $work/small_game.txt > /dev/null" ;;
    largest) echo "$1 < $work/largest_game.txt > /dev/null" ;;
    games) echo "$1 < $work/small_games_100000.txt > /dev/null" ;;
    passwords) echo "$1 --letters 8 --symbols 4 --numbers 4 --count 1000000 > /dev/null" ;;
    pipe) echo "$1 --letters 8 --symbols 4 --numbers 4 --count 1000000 | cat > /dev/null" ;;
    word) echo "$1 < $work/longest_word.txt > /dev/null" ;;
  esac
}
case_text() {
  case $1 in
    small) echo "small game" ;;
    largest) echo "largest game" ;;
    games) echo "100,000 small games" ;;
    passwords) echo "a million passwords" ;;
    pipe) echo "a million passwords into a pipe" ;;
    word) echo "the longest word" ;;
  esac
}
# The rounds and the runs a round of a case: 300 runs of the small game, whose gains are small
# against its noise, 10 to 15 of the larger cases.
case_runs() {
  case $1 in
    small) echo "10 30" ;;
    games | passwords | pipe) echo "5 2" ;;
    *) echo "5 3" ;;
  esac
}
# Peak resident set in MiB of PROGRAM in CASE, the median of five runs.
case_peak() {
  local arguments=() input=/dev/null
  case $2 in
    small) input=$work/small_game.txt ;;
    largest) input=$work/largest_game.txt ;;
    games) input=$work/small_games_100000.txt ;;
    passwords | pipe) arguments=(--letters 8 --symbols 4 --numbers 4 --count 1000000) ;;
    word) input=$work/longest_word.txt ;;
  esac
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$work/peak" "$1" "${arguments[@]}" <"$input" >/dev/null 2>&1
    tail -n 1 "$work/peak"
  done | median | awk '{ printf "%.2f", $1 / 1024 }'
}
piece_rows=()
piece_notes=()
pieces_under=()
cost_rows=()
cost_notes=()
# compare_piece NAME OTHER: the rows of the piece NAME, OTHER being the program without it.
compare_piece() {
  local name=$1 other=$2 patch=bench/without/$1.patch case_name a b rounds runs ratio spread
  local saved peak_a peak_b lines rule pays=0 cost
  cost=$(piece_cost "$name")
  lines=$(git apply --numstat "$patch" |
    awk '$3 ~ /^src\// { added += $1; removed += $2 }
      END { if (removed + added) printf "−%d +%d", removed, added; else printf "none" }')
  for case_name in $(piece_cases "$name"); do
    a=$(case_command "$program" "$case_name")
    b=$(case_command "$other" "$case_name")
    read -r rounds runs <<<"$(case_runs "$case_name")"
    echo "== $name, $(case_text "$case_name"): $((rounds * scale)) rounds of $runs runs each" >&2
    alternate "$rounds" "$runs" "$a" "$b"
    ratio=$(awk -v a="${medians[0]}" -v b="${medians[1]}" 'BEGIN { printf "%.4f", a / b }')
    # A round of sub-millisecond runs whose median hyperfine's correction for the shell has
    # taken to 0 or below has no ratio.
    spread=$(paste "$work/0.rounds" "$work/1.rounds" | awk '
      $1 > 0 && $2 > 0 {
        r = $1 / $2; if (!n++ || r < low) low = r; if (n == 1 || r > high) high = r
      }
      END { if (n) printf "%.3f to %.3f", low, high; else printf "none" }')
    saved=$(awk -v r="$ratio" 'BEGIN { printf "%.1f%%", (1 - r) * 100 }')
    peak_a=$(case_peak "$program" "$case_name")
    peak_b=$(case_peak "$other" "$case_name")
    if [ -n "$cost" ]; then
      rule=$(awk -v r="$ratio" -v t="$cost" 'BEGIN { print (r <= t) ? "met" : "MISSED" }')
      verdicts+=("$rule")
      cost_rows+=("| $name | $(case_text "$case_name") | $(ms "${medians[0]}") | $(ms "${medians[1]}") | $ratio | $spread | $peak_a / $peak_b | ≤ $cost | $rule |")
      continue
    fi
    if awk -v r="$ratio" 'BEGIN { exit !(r <= 0.95) }'; then
      rule="5% or more"
      pays=1
    else
      rule="under 5%"
    fi
    piece_rows+=("| $name | $(case_text "$case_name") | $(ms "${medians[0]}") | $(ms "${medians[1]}") | $ratio | $spread | $saved | $peak_a / $peak_b | $lines | $rule |")
  done
  if [ -n "$cost" ]; then
    cost_notes+=("- $name: without $(sed -n '1s/^# Without //p' "$patch")")
    return
  fi
  ((pays)) || pieces_under+=("$name")
  piece_notes+=("- $name: without $(sed -n '1s/^# Without //p' "$patch")")
}
for i in "${!variant_programs[@]}"; do
  [ -f "bench/without/${variant_names[i]}.patch" ] || continue
  compare_piece "${variant_names[i]}" "${variant_programs[i]}"
done
print_pieces() {
  ((${#piece_rows[@]})) || return 0
  echo
  echo "What each piece that exists only for speed buys, whole-process medians on $machine:"
  echo
  echo "| piece | case | with it | without it | with / without | rounds' ratios | time saved | peak MiB with / without | src/ lines it takes | 5% rule |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${piece_rows[@]}"
  echo
  echo "With it: \`snorkelbun\`, as the Makefile builds it. Without it: NAME/snorkelbun, the same"
  echo "sources with bench/without/NAME.patch applied, built the same way (bench/without.sh):"
  echo
  printf '%s\n' "${piece_notes[@]}"
  echo
  echo "The cases: small game, \`$(shown "$small")\`; largest game, \`$(shown "$largest")\`;"
  echo "100,000 small games in one process, \`$(shown "$many")\`; a million passwords,"
  echo "\`$(shown "$(case_command "$program" passwords)")\`; the longest word, \`$(shown "$(case_command "$program" word)")\`"
  echo "(the small game's answers with a word of 16 MiB of ASCII letters). Each row alternates the"
  echo "two programs pair by pair over several rounds; rounds' ratios is the lowest and the highest"
  echo "ratio of one round's medians (of the rounds whose medians are above 0). Time saved is 1 - with / without: a piece that saves less than"
  echo "5% of every case it serves goes. src/ lines: those its patch takes out of src/ and adds."
  echo
  if ((${#pieces_under[@]})); then
    echo "Under 5% in every case they serve, in this run: ${pieces_under[*]}."
  else
    echo "Every piece saves 5% or more of a case it serves, in this run."
  fi
}
print_costs() {
  ((${#cost_rows[@]})) || return 0
  echo
  echo "What each measure for secrets costs, whole-process medians on $machine:"
  echo
  echo "| measure | case | with it | without it | with / without | rounds' ratios | peak MiB with / without | target | |"
  echo "|---|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${cost_rows[@]}"
  echo
  printf '%s\n' "${cost_notes[@]}"
}
if [ "${ONLY:-}" = pieces ]; then
  print_pieces
  print_costs
  exit 0
fi

# pwgen reads its random bytes one system call each, so its time follows the machine's cost of a
# system call far more than the program's does: the target is a margin that holds on any machine.
compare "largest game vs pwgen" "$largest" "pwgen -s -y 3000000 1 > /dev/null" 5 1 0.1 \
  "≤ 0.1 (10x faster)"
compare "largest game vs keepassxc-cli" "$largest" \
  "keepassxc-cli generate -L 3000000 -l -U -n -s > /dev/null" 5 1 0.1 "≤ 0.1 (10x faster)"
compare "largest game vs the kernel's bytes" "$largest" \
  "head -c 9050000 /dev/urandom > /dev/null" 10 3 1.9 "≤ 1.9"
# The program true, not the shell's builtin: a process that starts and does nothing.
compare "small game vs true" "$small" "/usr/bin/true < $work/small_game.txt > /dev/null" 10 30 1 \
  "≤ 1"
process_start=${medians[1]}
compare "small game vs pwgen" "$small" "pwgen -s -y 16 1 > /dev/null" 10 30 1 "≤ 1"
for i in "${!variant_programs[@]}"; do
  [ -f "bench/without/${variant_names[i]}.patch" ] && continue
  other=${variant_programs[i]}
  compare "small game vs ${variant_names[i]}" "$small" "$other < $work/small_game.txt > /dev/null" 10 30
  compare "largest game vs ${variant_names[i]}" "$largest" \
    "$other < $work/largest_game.txt > /dev/null" 5 3
done

# The random bytes that the draws of a game of L letters, S symbols, D digits and (W = 1) a word
# take on average, from how the program draws: each pool's characters come several from one try
# of 7 bytes (9 letters, 17 symbols or 16 digits; 2^56 mod 52^9, 9^17 and 10^16 make 3.55%,
# 7.42% and 2.86% of the tries rejected), then the shuffle of the n elements draws once below
# every bound from n down to 2, on the fewest whole bytes k whose range covers the bound, a try
# rejected with the chance (256^k mod bound) / 256^k. For 3,000,000 characters that is about 11.1
# million bytes; the program asks getrandom for whole blocks, up to 16 KiB more.
random_bytes() {
  awk -v l="$1" -v s="$2" -v d="$3" -v w="$4" '
    function tries(n, per, rejected) { return 7 * int((n + per - 1) / per) / (1 - rejected) }
    function pools(l, s, d) {
      return tries(l, 9, 0.0355264) + tries(s, 17, 0.0742304) + tries(d, 16, 0.0285549)
    }
    function shuffle(n, b, k, range, t) {
      for (b = n; b >= 2; b--) {
        k = b <= 256 ? 1 : b <= 65536 ? 2 : b <= 16777216 ? 3 : 4
        range = 256 ^ k
        t += k / (1 - (range % b) / range)
      }
      return t
    }
    BEGIN {
      printf "%.0f", pools(l, s, d) + shuffle(l + s + d + w)
    }'
}

# How the time grows with the length: N characters split evenly over letters, symbols and digits
# (the letters take what does not divide), no word ("No"), against pwgen -s -y N 1 and head -c of
# the bytes the program's draws take.
scaling_rows=()
: >"$work/scaling.dat"
scaling() {
  local n=$1 rounds=$2 runs=$3 letters symbols digits bytes
  symbols=$((n / 3))
  digits=$((n / 3))
  letters=$((n - symbols - digits))
  bytes=$(random_bytes "$letters" "$symbols" "$digits" 0)
  printf 'yes\n\n%s\n%s\n%s\nNo\n' "$letters" "$symbols" "$digits" >"$work/game_$n.txt"
  local own="$program < $work/game_$n.txt > /dev/null"
  local kernel="head -c $bytes /dev/urandom > /dev/null"
  local pwgen="pwgen -s -y $n 1 > /dev/null"
  echo "== $n characters: $((rounds * scale)) rounds of $runs runs each" >&2
  alternate "$rounds" "$runs" "$own" "$kernel" "$pwgen"
  echo "$n ${medians[*]}" >>"$work/scaling.dat"
  scaling_rows+=("$(awk -v n="$n" -v l="$letters" -v s="$symbols" -v d="$digits" -v b="$bytes" \
    -v p="${medians[0]}" -v k="${medians[1]}" -v g="${medians[2]}" '
    function group(x) {
      x = sprintf("%d", x)
      while (x ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", x)
      return x
    }
    function ms(t) {
      m = t * 1000
      return sprintf(m >= 100 ? "%.0f ms" : m >= 10 ? "%.1f ms" : "%.2f ms", m)
    }
    BEGIN {
      printf "| %s | %s, %s, %s, No | %s | %s | %s | %s | %.3f | %.4f |", group(n), l, s, d,
        group(b), ms(p), ms(k), ms(g), p / k, p / g
    }')")
}
scaling 16 9 30
scaling 1000 9 30
scaling 100000 9 10
scaling 3000000 6 1

# The command line's password form in bulk: a million passwords of 8 letters, 4 symbols and 4
# digits in one process, against pwgen's million of 16 characters (20 times faster wanted) and
# against head -c of the bytes their draws take (within 2.6 times); and its peak memory, the same
# for ten thousand as for a million. The passwords draw their bytes one after another from the
# random source's blocks, so the program takes about as many of the kernel's bytes as they use.
bulk_bytes=$(awk -v b="$(random_bytes 8 4 4 0)" 'BEGIN { printf "%.0f", b * 1000000 }')
bulk_command() { echo "$program --letters 8 --symbols 4 --numbers 4 --count $1 > /dev/null"; }
compare "a million passwords vs pwgen" "$(bulk_command 1000000)" \
  "pwgen -s -y 16 1000000 > /dev/null" 2 1 0.05 "≤ 0.05 (20x faster)"
compare "a million passwords vs the kernel's bytes" "$(bulk_command 1000000)" \
  "head -c $bulk_bytes /dev/urandom > /dev/null" 5 3 2.6 "≤ 2.6"
bulk_peak() {
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$work/peak" "$program" --letters 8 --symbols 4 --numbers 4 \
      --count "$1" >/dev/null 2>&1
    tail -n 1 "$work/peak"
  done | median | awk '{ printf "%.2f", $1 / 1024 }'
}
# Flat, as for the dialogue's games below: from 10,000 passwords on, the console's 64 KiB output
# buffer is in memory whole; fewer passwords write to fewer of its pages.
bulk_thousand=$(bulk_peak 1000)
bulk_ten_thousand=$(bulk_peak 10000)
bulk_million=$(bulk_peak 1000000)
bulk_verdict=$(awk -v m="$bulk_million" -v t="$bulk_ten_thousand" \
  'BEGIN { print (m <= t + 0.25 && m <= 1) ? "met" : "MISSED" }')
verdicts+=("$bulk_verdict")
bulk_lines=(
  ""
  "Peak memory of the password form on $machine:"
  ""
  "| passwords (8 letters, 4 symbols, 4 digits) | command | MiB | target | |"
  "|---|---|---|---|---|"
  "| 1,000 | \`$(shown "$(bulk_command 1000)")\` | $bulk_thousand | | |"
  "| 10,000 | \`$(shown "$(bulk_command 10000)")\` | $bulk_ten_thousand | | |"
  "| 1,000,000 | \`$(shown "$(bulk_command 1000000)")\` | $bulk_million | ≤ 1, and flat: within 0.25 MiB of 10,000 | $bulk_verdict |"
)

echo "== plot: $plot" >&2
mkdir -p "$(dirname "$plot")"
# What linear growth looks like: a process start (true's median) plus a cost per character that
# takes the program to its median at 3,000,000 characters.
start_ms=$(awk -v t="$process_start" 'BEGIN { print t * 1000 }')
per_character_ms=$(awk -v t="$process_start" 'END { print ($2 - t) * 1000 / $1 }' "$work/scaling.dat")
gnuplot <<PLOT
set terminal svg size 860,540 fixed enhanced font "sans,13" background "white"
set output "$plot"
set title "Whole-process median time by password length\\n$machine" noenhanced
set logscale xy
set xlabel "characters (split evenly over letters, symbols and digits, no word)"
set ylabel "median time (ms)"
set xtics ("16" 16, "1,000" 1000, "100,000" 1e5, "3,000,000" 3e6)
set xrange [8:6e6]
set format y "%g"
set key top left Left reverse box opaque
set grid xtics ytics lc rgb "#dddddd"
set style data linespoints
set samples 400
plot "$work/scaling.dat" using 1:(\$2 * 1000) title "snorkelbun" lw 2.5 pt 7 ps 1.2 lc rgb "#0060ad", \\
     "" using 1:(\$3 * 1000) title "head -c (the same bytes) /dev/urandom" lw 2 pt 5 lc rgb "#2a9d3a", \\
     "" using 1:(\$4 * 1000) title "pwgen -s -y N 1" lw 2 pt 9 lc rgb "#dd181f", \\
     $start_ms + $per_character_ms * x title "linear: process start + cost per character" \\
       with lines dt 2 lw 1.5 lc rgb "#555555"
PLOT

echo "== peak memory" >&2
peak_largest=$(peak_mib largest_game.txt)
peak_one=$(peak_mib small_game.txt)
peak_thousand=$(peak_mib small_games_1000.txt)
peak_ten_thousand=$(peak_mib small_games_10000.txt)
peak_many=$(peak_mib small_games_100000.txt)
memory_verdict=$(awk -v p="$peak_largest" 'BEGIN { print (p <= 3.8) ? "met" : "MISSED" }')
# Flat: 100,000 games in one process hold no more than 10,000 games do, give or take 5%. The
# fixed buffers are in memory as far as they have been used: from 10,000 games on, the input
# (170 KB of answers) and the output have filled the console's 64 KiB buffers, which 1,000 games'
# 17 KB of answers do not, a difference the whole process's peak shows since it is below 1 MiB.
# Flat: within a quarter of a MiB, which is what a run's peak varies by here (the program's own
# pages in memory, whole or not, as the kernel brought them in); a byte kept a game would be 90 KB
# more for the 90,000 games between the two, and the soak test's million games catch less.
flat_ratio=$(awk -v m="$peak_many" -v o="$peak_ten_thousand" 'BEGIN { printf "%.2f", m / o }')
flat_verdict=$(awk -v m="$peak_many" -v o="$peak_ten_thousand" \
  'BEGIN { print (m <= o + 0.25) ? "met" : "MISSED" }')
verdicts+=("$memory_verdict" "$flat_verdict")

echo
echo "Whole-process medians on $machine:"
echo
echo "| case | command A | median A | command B | median B | A/B | target | |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Peak memory on $machine:"
echo
echo "| peak memory (maximum resident set) | command | MiB | target | |"
echo "|---|---|---|---|---|"
echo "| largest game | \`$(shown "$largest")\` | $peak_largest | ≤ 3.8 | $memory_verdict |"
echo "| one small game | \`$(shown "$small")\` | $peak_one | | |"
echo "| 1,000 small games | \`$(shown "$program < $work/small_games_1000.txt > /dev/null")\` | $peak_thousand | | |"
echo "| 10,000 small games | \`$(shown "$program < $work/small_games_10000.txt > /dev/null")\` | $peak_ten_thousand | | |"
echo "| 100,000 small games | \`$(shown "$many")\` | $peak_many | flat: $flat_ratio x 10,000 games, within 0.25 MiB | $flat_verdict |"
echo
echo "largest_game.txt: yes, start, 1000000, 1000000, 1000000, hello, end of input at the menu;"
echo "small_game.txt: yes, start, 8, 4, 4, hello, end of input; small_games_N.txt: the same game"
echo "N times with an empty menu answer between games."
echo
echo "How the time grows with the length, medians on $machine (plot: $plot):"
echo
echo "| characters | answers (letters, symbols, digits, word) | random bytes | snorkelbun | head -c BYTES /dev/urandom | pwgen -s -y N 1 | snorkelbun / head | snorkelbun / pwgen |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${scaling_rows[@]}"
echo
echo "random bytes: the average the draws of that game take (random_bytes in bench/compare.sh)."
for i in "${!variant_programs[@]}"; do
  echo "${variant_names[i]}/snorkelbun: ${variant_sources[i]#"$PWD"/}."
done
printf '%s\n' "${bulk_lines[@]}"
print_pieces
print_costs
echo
missed=0
for verdict in "${verdicts[@]}"; do [ "$verdict" = met ] || missed=$((missed + 1)); done
if ((missed)); then echo "Targets missed in this run: $missed of ${#verdicts[@]}."; else echo "Every target met in this run."; fi
