#!/usr/bin/env bash
# The shipped bash completion of ostrand-cli, sourced into a plain bash and asked as bash asks it: each
# case gives the words of a command line (the last one being completed) and the words expected among the
# answers, or "-" followed by words that must not be offered.
set -u
source "$1" || exit 1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/images" && touch "$dir/images/main.mts" "$dir/images/notes.txt"
failed=0

# check "word word ... current" expected...
check() {
    local line=$1
    shift
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _ostrand_cli
    local absent=0 w
    for w in "$@"; do
        if [[ $w == "-" ]]; then
            absent=1
            continue
        fi
        local found=0 r
        for r in "${COMPREPLY[@]}"; do [[ $r == "$w" ]] && found=1; done
        if ((found == absent)); then
            echo "FAIL: '$line' -> (${COMPREPLY[*]}): $([[ $absent == 1 ]] && echo "offers" || echo "lacks") $w"
            failed=1
        fi
    done
}

check "ostrand-cli " ports info flash upload remove erase constants backup diff restore verify run
check "ostrand-cli run --d" --dry-run - --yes
check "ostrand-cli restore --" --yes --no-backup --trace - --dry-run
check "ostrand-cli verify $dir/images/" "$dir/images/main.mts" - "$dir/images/notes.txt"
check "ostrand-cli --trace $dir/images/n" "$dir/images/notes.txt"
check "ostrand-cli --json con" constants
check "ostrand-cli constants " set
check "ostrand-cli constants set tz" tz-offset=
check "ostrand-cli constants set identifier = A plan" plan1= plan2= - identifier=
check "ostrand-cli constants set daylight = " 0 1
check "ostrand-cli --port COM2 constants set plan1 = n" none
check "ostrand-cli constants set --f" --force - --no-keep-plans
check "ostrand-cli remove --n" --no-keep-plans --no-backup - --force
check "ostrand-cli erase --" --yes --no-keep-plans --port --json - --force
check "ostrand-cli upload --" --force --no-keep-plans
check "ostrand-cli flash --f" --force - --no-keep-plans
check "ostrand-cli ports --w" --watch
check "ostrand-cli --port COM1" COM1 COM10 COM16 - COM2
check "ostrand-cli --port = COM1" COM1 COM16
check "ostrand-cli -p COM" COM1 COM9
check "ostrand-cli --port = COM3 inf" info
check "ostrand-cli flash $dir/images/" "$dir/images/main.mts" - "$dir/images/notes.txt"
check "ostrand-cli upload $dir/images/n" "$dir/images/notes.txt"
exit $failed
