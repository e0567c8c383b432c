#!/usr/bin/env bash
# package_test.sh — installs the Debian package, plays the installed program, reads its manual page.
#
# Usage: tests/package_test.sh PACKAGE.deb [--system]
#   without --system: unpacks the package into a scratch root with dpkg -x (no root needed);
#   with --system:    installs it with dpkg -i and removes it with dpkg --purge (root; for CI),
#                     and checks, as the user nobody, that the installed program is out of that
#                     user's reach from its start.
set -uo pipefail

deb=${1:?usage: $0 PACKAGE.deb [--system]}
mode=${2:-scratch}
case $mode in
  scratch | --system) ;;
  *) echo "usage: $0 PACKAGE.deb [--system]" >&2 && exit 2 ;;
esac
repo=$(cd "$(dirname "$0")/.." && pwd)
export LC_ALL=C.UTF-8 MANWIDTH=80
unset MANPATH MANOPT PAGER MANPAGER

source "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then dpkg --purge snorkelbun >/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- What the package holds and needs.
check "package name is snorkelbun" [ "$(dpkg-deb -f "$deb" Package)" = snorkelbun ]
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort >"$work/files"
check "package holds the program, its manual page, copyright file, changelog and lintian's \
overrides, nothing else" diff -u <(printf '%s\n' ./usr/bin/snorkelbun \
  ./usr/share/doc/snorkelbun/changelog.gz ./usr/share/doc/snorkelbun/copyright \
  ./usr/share/lintian/overrides/snorkelbun ./usr/share/man/man1/snorkelbun.1.gz) "$work/files"
dpkg-deb -x "$deb" "$work/unpacked"
# The program is mode 0711, owned by root: another user may run it but not read it, which makes
# the kernel start it non-dumpable for that user (tested below, with --system).
program_mode=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/snorkelbun" { print $1, $2 }')
check "the program is mode 0711 and owned by root ($program_mode)" \
  [ "$program_mode" = "-rwx--x--x root/root" ]
# Stripped as Debian's own stripping would: no .comment (lintian: binary-has-unneeded-section).
no_comment() { ! readelf -S -W "$work/unpacked/usr/bin/snorkelbun" | grep -q ' \.comment '; }
check "the program has no .comment section" no_comment
# The C library is linked dynamically, as Debian's policy asks, and nothing else is: the C++
# runtime is built into the program. So the package depends on libc6 alone.
needed=$(readelf -d "$work/unpacked/usr/bin/snorkelbun" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
  sort | tr '\n' ' ')
c_library_only() { [[ $needed =~ ^(ld-linux[^ ]*\ )?libc\.so\.6\ (libm\.so\.6\ )?$ ]]; }
check "the program needs the shared C library and nothing else (needs: $needed)" c_library_only
depends=$(dpkg-deb -f "$deb" Depends)
names=$(printf '%s\n' "$depends" | tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | sort | tr '\n' ' ')
check "depends on the C library alone (Depends: $depends)" [ "$names" = "libc6 " ]
# The copyright file, in Debian's machine-readable format, states the terms of LICENSE.
copyright=$work/unpacked/usr/share/doc/snorkelbun/copyright
terms_of_copyright() { sed -n '/^License: Expat$/,$p' "$copyright" | sed '1d; s/^ //; s/^\.$//'; }
terms_of_license() { sed '1,/^Copyright (c) /d' "$repo/LICENSE" | sed '1{/^$/d}'; }
check "the copyright file has the format's header" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright"
check "the copyright file names the holders of LICENSE" grep -qxF \
  "Copyright: $(sed -n 's/^Copyright (c) //p' "$repo/LICENSE")" "$copyright"
check "the copyright file states the terms of LICENSE as an Expat licence" \
  diff -u <(terms_of_license) <(terms_of_copyright)
version=$(dpkg-deb -f "$deb" Version)
changelog=$work/changelog
zcat "$work/unpacked/usr/share/doc/snorkelbun/changelog.gz" >"$changelog"
check "the changelog's latest entry is version $version" \
  [ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ]

# --- Install.
if [ "$mode" = --system ]; then
  if dpkg-query -W -f '${Status}' snorkelbun 2>/dev/null | grep -q ' installed$'; then
    echo "snorkelbun is already installed on this machine; not touching it" >&2
    exit 2
  fi
  # --path-include overrides a local dpkg setting that leaves manual pages and documents out.
  dpkg -i --path-include='/usr/share/man/man1/snorkelbun.1.gz' \
    --path-include='/usr/share/doc/snorkelbun/*' "$deb" >/dev/null
  installed=yes
  root=
  dpkg_installed() { dpkg-query -W -f '${Status}' snorkelbun | grep -q ' installed$'; }
  check "dpkg reports the package installed" dpkg_installed
  man_of() { man snorkelbun; }
else
  root=$work/root
  dpkg -x "$deb" "$root"
  man_of() { man -M "$root/usr/share/man" snorkelbun; }
fi
program=$root/usr/bin/snorkelbun
page=$root/usr/share/man/man1/snorkelbun.1.gz

# --- A short dialogue: a game of 2 letters, 3 symbols, 4 numbers and a word; the advice page;
# then a refused count and a refused word, and the end of input at the word question.
printf 'yes\n\n2\n3\n4\nmy dog\ni\n\n1000001\n0\n0\n0\n\xff\n' | "$program" >"$work/out" 2>"$work/err"
status=$?
check "the dialogue ends with status 0 at the end of input" [ "$status" -eq 0 ]
password=$(sed -n 's/^>>>>>> \(.*\) <<<<<<$/\1/p' "$work/out")
check "one password is shown" [ "$(grep -c '^>>>>>> ' "$work/out")" -eq 1 ]
word_whole() { [[ $password == *mydog* ]]; }
check "the word stands whole in the password ($password)" word_whole
drawn=${password/mydog/}
holds() { # holds CHARACTERS COUNT: the drawn characters hold COUNT of CHARACTERS (a tr set).
  [ "$(printf '%s' "$drawn" | tr -cd "$1" | wc -c)" -eq "$2" ]
}
drawn_as_asked() { holds a-zA-Z 2 && holds '!#$%&()*+' 3 && holds 0-9 4 && [ ${#drawn} -eq 9 ]; }
check "the password holds 2 letters, 3 symbols and 4 numbers besides the word ($drawn)" \
  drawn_as_asked
check "the menu's i shows the advice page" grep -q '^// WE RECOMMEND:$' "$work/out"
check "a refused count and a refused word each get one hint on standard error" \
  [ "$(wc -l <"$work/err")" -eq 2 ]

# --- The manual page.
groff_says=$(zcat "$page" | groff -ww -mandoc -z 2>&1)
check "groff -ww -mandoc -z has nothing to say${groff_says:+: $groff_says}" [ -z "$groff_says" ]
mandoc_says=$(zcat "$page" | mandoc -Tlint 2>&1)
check "mandoc -Tlint has nothing to say${mandoc_says:+: $mandoc_says}" [ -z "$mandoc_says" ]
man --warnings=w -l "$page" >"$work/page" 2>"$work/man-err"
status=$?
rendered_quietly() {
  [ "$status" -eq 0 ] && [ ! -s "$work/man-err" ] && head -1 "$work/page" | grep -q '^SNORKELBUN(1)'
}
check "man -l renders the page without a word on standard error" rendered_quietly
man_of >"$work/found" 2>&1
check "man snorkelbun finds the installed page" cmp -s "$work/page" "$work/found"
# The page quotes what the program writes and the Unicode version of its tables, that of the
# pinned Unicode data package they are generated from (CI checks that they are).
sed 's/^ *//' "$work/page" >"$work/page-lines"
while IFS= read -r hint; do
  check "the page quotes the hint \"$hint\"" grep -qxF -- "$hint" "$work/page-lines"
done <"$work/err"
unicode=$(sed -n 's|.*"@unicode/unicode-\([0-9.]*\)".*|\1|p' "$repo/tools/package.json")
names_unicode() { [ -n "$unicode" ] && grep -q "Unicode $unicode" "$work/page"; }
check "the page names Unicode $unicode" names_unicode
# The footer names the version and the date of the sources, which the changelog's entry has too.
date=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%Y-%m-%d)
footer_names_version_and_date() {
  [ -n "$date" ] && tail -1 "$work/page" | grep -q "^snorkelbun $version  *$date "
}
check "the page's footer names version $version and the date $date" footer_names_version_and_date

# --- The start-up window, as another user. The program is held in its dynamic loader, before its
# first instruction of its own and so before it makes itself non-dumpable: the loader's first
# line of LD_DEBUG output blocks on a full pipe. A process of the same user must then already be
# refused /proc/PID/mem, which only the kernel's non-dumpable start gives. A copy of the program
# that the user can read, held the same way, shows that the hold comes early enough: its memory
# opens.
held_open() { # held_open PROGRAM, as nobody: prints "opened" or "refused".
  setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH=/usr/bin:/bin bash -c '
    fifo=$(mktemp -u) && mkfifo "$fifo" && exec 4<>"$fifo" && rm "$fifo" || exit 1
    timeout 1 cat /dev/zero >&4 2>/dev/null
    LD_DEBUG=libs "$1" <&- >/dev/null 2>&4 &
    # The process bears the program'\''s name once exec has made it non-dumpable or not.
    for _ in $(seq 100); do
      read -r _ name _ </proc/$!/stat && [ "$name" = "(snorkelbun)" ] && break
      sleep 0.1
    done
    if { exec 3</proc/$!/mem; } 2>/dev/null; then echo opened; else echo refused; fi
    kill -9 $! && wait $! 2>/dev/null' held_open "$1"
}
if [ "$mode" != --system ]; then
  echo "skipped: the start-up window as another user (needs --system, as root)"
else
  readable=$(setpriv --reuid=nobody --regid=nogroup --clear-groups mktemp -d)
  cp "$program" "$readable/snorkelbun" && chmod 0755 "$readable/snorkelbun"
  check "a copy nobody can read, held before main, opens to nobody: the hold comes early enough" \
    [ "$(held_open "$readable/snorkelbun")" = opened ]
  rm -rf "$readable"
  check "the installed program, run by nobody and held before main, refuses nobody its memory" \
    [ "$(held_open "$program")" = refused ]
fi

# --- Remove.
if [ "$mode" = --system ]; then
  dpkg --purge snorkelbun >/dev/null
  installed=no
  files_gone() {
    [ ! -e /usr/bin/snorkelbun ] && [ ! -e /usr/share/man/man1/snorkelbun.1.gz ] &&
      [ ! -e /usr/share/doc/snorkelbun ]
  }
  check "removing the package takes its files away" files_gone
fi

checks_summary package_test
