#!/usr/bin/env bash
# What each built program says about itself, with no display around:
# --version from the project's version, --help, and the window program's
# message when it has nowhere to show its window.
#   programs_test.sh BIN_DIR VERSION
set -uo pipefail
bin=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Runs a program as an SSH login would: no display, no Qt platform named.
headless() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" "$@" \
        >"$scratch/out" 2>"$scratch/err"
    status=$?
    out=$(<"$scratch/out")
    err=$(<"$scratch/err")
}

programs=(halyard-cli halyard-cpe-sim)
[[ -x $bin/halyard ]] && programs+=(halyard)

for program in "${programs[@]}"; do
    headless "$bin/$program" --version
    [[ $status == 0 && $out == "$program $version" && -z $err ]] ||
        fail "$program --version: exit $status, out '$out', err '$err'"

    headless "$bin/$program" --help
    [[ $status == 0 && -z $err ]] || fail "$program --help: exit $status, err '$err'"
    grep -q "^Usage: $program \[OPTIONS\]" <<<"$out" || fail "$program --help: no usage line in '$out'"
    # The man page is made from --help: a word wider than its lines cannot be
    # set there (troff: "cannot adjust line").
    long=$(grep -oE '[^[:space:]]{60,}' <<<"$out")
    [[ -z $long ]] || fail "$program --help: words too long for a man page: $long"
done

if [[ -x $bin/halyard ]]; then
    message="Halyard needs a graphical display (no DISPLAY or WAYLAND_DISPLAY); halyard-cli offers the same operations in a terminal."
    for display in unset empty xcb; do
        case $display in
            unset) headless "$bin/halyard" ;;
            empty) headless env DISPLAY= WAYLAND_DISPLAY= "$bin/halyard" ;;
            # A platform that needs a display, named without one.
            xcb) headless env QT_QPA_PLATFORM=xcb "$bin/halyard" service ;;
        esac
        [[ $status == 1 && $err == "$message" && -z $out ]] ||
            fail "halyard without a display ($display): exit $status, out '$out', err '$err'"
    done
fi

((failures == 0)) && echo "programs: all passed (${programs[*]})"
((failures == 0))
