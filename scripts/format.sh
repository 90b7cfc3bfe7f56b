#!/usr/bin/env bash
# scripts/format.sh [REV]          formats, with the tree's .clang-format, the
#                                  C and C++ files changed against REV
#                                  (default HEAD: the uncommitted change)
# scripts/format.sh --check [REV]  lists those of them that differ from their
#                                  formatted form (exit 1 when any), changing
#                                  nothing
# Only whole changed files are formatted; untouched files are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
rev=${1:-HEAD}
if ! git rev-parse --verify --quiet "$rev^{commit}" >/dev/null; then
  echo "format.sh: no revision $rev" >&2
  exit 2
fi
# Changed, added, renamed or copied against REV, and files not yet known to
# git; deleted files have nothing to format.
mapfile -t files < <({ git diff --name-only --diff-filter=ACMR "$rev" --
                       git ls-files --others --exclude-standard; } |
                     grep -E '\.(c|cc|cpp|cxx|h|hh|hpp|hxx)$' | sort -u)
differ=0
for f in "${files[@]}"; do
  [[ -f $f ]] || continue
  if ((check)); then
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
      echo "$f"
      differ=1
    fi
  else
    clang-format --style=file -i "$f"
  fi
done
exit $differ
