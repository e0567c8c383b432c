#!/usr/bin/env bash
# readme_tables.sh — puts the tables of one bench/compare.sh run into README, in place of the
# tables with the same header row.
#
#   bench/readme_tables.sh TABLES README   (make bench-readme gives both)
# TABLES is what compare.sh printed; each of its tables (a run of lines that start with |)
# replaces the table of README whose first line is the same, and a table README lacks fails the
# run before README is touched. The text around the tables is left alone.
set -euo pipefail
usage="usage: $0 TABLES README"
tables=${1:?$usage}
readme=${2:?$usage}

awk '
  FNR == 1 { file++ }
  # The run: its tables by their header rows.
  file == 1 && /^\|/ {
    if (!in_table) { header = $0; headers[++count] = header; in_table = 1 }
    rows[header] = rows[header] $0 "\n"
    next
  }
  file == 1 { in_table = 0; next }
  # README: a table with a known header gives way to the run'\''s.
  /^\|/ {
    if (!in_readme_table) {
      in_readme_table = 1
      replacing = ($0 in rows)
      if (replacing) { printf "%s", rows[$0]; found[$0] = 1 }
    }
    if (!replacing) print
    next
  }
  { in_readme_table = 0; print }
  END {
    for (i = 1; i <= count; i++) {
      if (!(headers[i] in found)) {
        print "readme_tables.sh: README has no table headed " headers[i] > "/dev/stderr"
        exit 1
      }
    }
  }
' "$tables" "$readme" >"$readme.new" || { rm -f "$readme.new"; exit 1; }
mv "$readme.new" "$readme"
