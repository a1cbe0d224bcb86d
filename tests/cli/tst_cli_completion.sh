#!/usr/bin/env bash
# The shipped bash completion of ostrand-cli, sourced into a plain bash and asked as bash asks it: each
# case gives the words of a command line (the last one being completed) and the words expected among the
# answers, or "-" followed by words that must not be offered.
set -u
source "$1" || exit 1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/images" && touch "$dir/images/main.mts" "$dir/images/notes.txt" "$dir/images/my image.mts"
# A machine's serial devices: ttyS0 with a UART, ttyS3 a node with none behind it, an adapter by both names.
mkdir -p "$dir/dev/serial/by-id" "$dir/sys/class/tty/ttyS0" "$dir/sys/class/tty/ttyS3"
touch "$dir/dev/ttyS0" "$dir/dev/ttyS3" "$dir/dev/ttyUSB0"
ln -s ../../ttyUSB0 "$dir/dev/serial/by-id/usb-FTDI_A10K3Z-if00-port0"
echo 4 >"$dir/sys/class/tty/ttyS0/type"
echo 0 >"$dir/sys/class/tty/ttyS3/type"
export _OSTRAND_CLI_DEV_FOR_TEST=$dir/dev _OSTRAND_CLI_SYS_FOR_TEST=$dir/sys
failed=0

# check "word word ... current" expected...
check() {
    local line=$1
    shift
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    answers "$line" "$@"
}

# check_typed "word word ..." "current word as typed, quotes and backslashes included" expected...
check_typed() {
    read -r -a COMP_WORDS <<<"$1"
    COMP_WORDS+=("$2")
    local line="$1 $2"
    shift 2
    answers "$line" "$@"
}

answers() {
    local line=$1
    shift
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

check "ostrand-cli " ports info flash upload remove erase constants backup diff restore verify run panels
check "ostrand-cli run --d" --dry-run - --yes
check "ostrand-cli -p A run --s" --skip-done - --since
check "ostrand-cli pan" panels
check "ostrand-cli panels " show
check "ostrand-cli panels show " - show
check "ostrand-cli --json panels --" --csv --html --since --json - --port --no-backup --trace --skip-done
check "ostrand-cli panels --html $dir/images/n" "$dir/images/notes.txt"
check "ostrand-cli panels --html = $dir/images/n" "$dir/images/notes.txt"
check "ostrand-cli panels --since 2026-12-01 " show
check "ostrand-cli panels --since " - show
check "ostrand-cli restore --" --yes --with-files --no-backup --trace - --dry-run
check "ostrand-cli erase --" --yes - --with-files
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
# Only ports that exist: COM1 for the ttyS0 that has a UART, none for the bare node ttyS3, none beyond.
check "ostrand-cli --port COM" COM1 - COM2 COM4 COM16
check "ostrand-cli --port = COM1" COM1 - COM10
check "ostrand-cli -p $dir/dev/" "$dir/dev/ttyS0" "$dir/dev/ttyUSB0" "$dir/dev/serial/by-id/usb-FTDI_A10K3Z-if00-port0" - "$dir/dev/ttyS3"
check "ostrand-cli --port = COM3 inf" info
check "ostrand-cli flash $dir/images/" "$dir/images/main.mts" - "$dir/images/notes.txt"
check "ostrand-cli upload $dir/images/n" "$dir/images/notes.txt"
# A name with a space is one answer, however the user began typing it.
check "ostrand-cli flash $dir/images/my" "$dir/images/my image.mts" - "$dir/images/my"
check_typed "ostrand-cli flash" "$dir/images/my\\ im" "$dir/images/my image.mts"
check_typed "ostrand-cli upload" "\"$dir/images/my im" "$dir/images/my image.mts"
exit $failed
