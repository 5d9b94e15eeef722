#!/usr/bin/env bash
# Every program built here can be started: the span the dynamic loader makes
# read-only after relocation (GNU_RELRO, in whole pages) lies within the
# pages the program's loadable segments map. A linker that began that span
# before the first writable segment, on a page nothing maps, made the loader
# fail ("cannot apply additional memory protection after relocation") for
# some builds of a program and not others.
#   relro_test.sh BUILD-DIRECTORY
set -u
build=$1
page=4096
checked=0
failed=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  loads=()
  relro=
  while read -r type _ vaddr _ _ memsz _; do
    case "$type" in
      LOAD) loads+=("$((16#${vaddr#0x})) $((16#${memsz#0x}))") ;;
      GNU_RELRO) relro="$((16#${vaddr#0x})) $((16#${memsz#0x}))" ;;
    esac
  done < <(readelf -lW "$file" 2>/dev/null | grep -E '^ +(LOAD|GNU_RELRO) ')
  [ -n "$relro" ] || continue
  checked=$((checked + 1))
  read -r start size <<<"$relro"
  first=$((start / page * page))
  last=$(((start + size) / page * page))
  for ((at = first; at < last; at += page)); do
    mapped=false
    for load in "${loads[@]}"; do
      read -r lstart lsize <<<"$load"
      if [ "$at" -ge $((lstart / page * page)) ] && [ "$at" -lt $(((lstart + lsize + page - 1) / page * page)) ]; then
        mapped=true
        break
      fi
    done
    if ! $mapped; then
      printf 'FAIL: %s: its read-only-after-relocation span takes page 0x%x, which no segment maps\n' "$file" "$at" >&2
      failed=$((failed + 1))
      break
    fi
  done
done < <(find "$build" -type f -perm -u+x -not -path '*/CMakeFiles/*' -print0)
[ "$checked" -gt 0 ] || { echo "FAIL: no program found in $build" >&2; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "relro: $checked programs, each span within its mapped pages"
