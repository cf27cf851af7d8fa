#!/usr/bin/env bash
# Checks that every C++ source in the repository is as clang-format (Debian's,
# with the repository's .clang-format) writes it. On a difference it names the
# files and the command that fixes them, and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files -- '*.cpp' '*.hpp' '*.h')
differ=()
for f in "${sources[@]}"; do
    [[ -f $f ]] || continue
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
        differ+=("$f")
    fi
done
if [[ ${#differ[@]} -gt 0 ]]; then
    echo "check-format: ${#differ[@]} file(s) differ from clang-format's layout:" >&2
    printf '  %s\n' "${differ[@]}" >&2
    echo "fix them with: clang-format -i ${differ[*]}" >&2
    exit 1
fi
echo "check-format: ${#sources[@]} files as clang-format writes them"
