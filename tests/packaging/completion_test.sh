#!/usr/bin/env bash
# The bash and zsh completions of halyard-cli, run against the built program
# with two stored devices, one whose name holds blanks and one holding shell
# characters that must never run.
#   completion_test.sh BIN_DIR COMPLETIONS_DIR
set -uo pipefail
bin=$1 completions=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state
cli=$bin/halyard-cli
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cli" device set "Demo gateway (simulated)" --cpe-address 127.0.0.1 >/dev/null &&
    "$cli" device set "Lab \$(touch $scratch/ran)" --cpe-address 127.0.0.1 >/dev/null ||
    { echo "FAIL: could not store the devices" >&2; exit 1; }
ran=$(printf '%q' "Lab \$(touch $scratch/ran)")

# What bash offers (the words of COMPREPLY joined by "|") for the words of a
# command line after the program, the last one under the cursor.
bash_case() {
    local expected=$1
    shift
    local got
    got=$(bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()
        _halyard_cli
        (IFS="|"; printf "%s" "${COMPREPLY[*]}")' bash "$completions/halyard-cli.bash" "$cli" "$@")
    [[ $got == "$expected" ]] || fail "bash: halyard-cli $*<TAB>: got '$got', expected '$expected'"
}

bash_case "devices|device|get|stats|set|ping|download|upload|reboot|factory-reset|add-object|delete-object|get-attributes|set-attributes|rpc-methods|schedule-inform|traceroute|logs|acs-certificate|heard|listen|history|compare" ""
bash_case "devices|device" dev
bash_case "show|set|add-heard|remove" device ""
bash_case "--help|--version" --
bash_case "--format|--filter" get --f
bash_case "table|csv|tsv|json" get --format ""
# bash splits "--format=c" at the "=".
bash_case "csv" get --format = c
bash_case "hosts|ethernet|wlan|wan|dsl" stats --timeout 5 Demo ""
bash_case "wlan|wan" stats Demo w
bash_case "Demo\\ gateway\\ \\(simulated\\)|$ran" reboot ""
bash_case "Demo\\ gateway\\ \\(simulated\\)" device show "Demo\\ g"
bash_case "" get Demo ""
bash_case "--operation" logs --connection --o
# The object, attribute and method commands: their choices, their devices,
# and no device names where a parameter name goes.
bash_case "off|passive|active" set-attributes --notification ""
bash_case "passive" set-attributes Demo --notification p
bash_case "Subscriber|none" set-attributes --access-list ""
bash_case "Demo\\ gateway\\ \\(simulated\\)|$ran" set-attributes ""
bash_case "" set-attributes Demo ""
bash_case "Demo\\ gateway\\ \\(simulated\\)|$ran" add-object ""
bash_case "" delete-object Demo ""
bash_case "" schedule-inform Demo ""
bash_case "--max-hops" traceroute --m
bash_case "Demo\\ gateway\\ \\(simulated\\)|$ran" traceroute --tries 2 ""
bash_case "auto|tr098|tr181" traceroute --data-model ""
# The history commands: devices first, then read IDs (nothing offered).
bash_case "Demo\\ gateway\\ \\(simulated\\)|$ran" history ""
bash_case "Demo\\ gateway\\ \\(simulated\\)|$ran" compare ""
bash_case "" compare Demo ""
bash_case "table|csv|tsv|json" compare --format ""
bash_case "--ignore-counters" compare --i

# bash registers the function for the program.
registered=$(bash --norc --noprofile -c 'source "$1"; complete -p halyard-cli' bash \
    "$completions/halyard-cli.bash")
[[ $registered == "complete -F _halyard_cli halyard-cli" ]] || fail "bash: registered as '$registered'"

# zsh: the completion function with compadd replaced by a recorder, since
# the real one works only inside the line editor. zsh filters by what was
# typed itself, so these are the whole candidate lists.
zsh_case() {
    local expected=$1
    shift
    local got
    got=$(zsh -f -c '
        fpath=("$1" $fpath); shift
        autoload -Uz _halyard-cli
        compadd() { while [[ $1 != -- ]]; do shift; done; shift; print -rn -- "${(j:|:)@}"; }
        words=("$@"); CURRENT=$#
        _halyard-cli' zsh "$completions" "$cli" "$@")
    [[ $got == "$expected" ]] || fail "zsh: halyard-cli $*<TAB>: got '$got', expected '$expected'"
}

if ! command -v zsh >/dev/null; then
    fail "zsh is not installed (scripts/install-deps --for-tests installs it)"
else
    head -1 "$completions/_halyard-cli" | grep -qx '#compdef halyard-cli' || fail "zsh: no #compdef line"
    zsh_case "devices|device|get|stats|set|ping|download|upload|reboot|factory-reset|add-object|delete-object|get-attributes|set-attributes|rpc-methods|schedule-inform|traceroute|logs|acs-certificate|heard|listen|history|compare" ""
    zsh_case "show|set|add-heard|remove" device ""
    zsh_case "-h|--help|--connection|--operation" logs -
    zsh_case "table|csv|tsv|json" get --format ""
    zsh_case "hosts|ethernet|wlan|wan|dsl" stats --timeout 5 Demo ""
    zsh_case "Demo gateway (simulated)|Lab \$(touch $scratch/ran)" factory-reset ""
    zsh_case "" get Demo ""
    zsh_case "off|passive|active" set-attributes --notification ""
    zsh_case "Subscriber|none" set-attributes Demo --access-list ""
    zsh_case "Demo gateway (simulated)|Lab \$(touch $scratch/ran)" set-attributes ""
    zsh_case "" set-attributes Demo ""
    zsh_case "Demo gateway (simulated)|Lab \$(touch $scratch/ran)" rpc-methods ""
    zsh_case "" add-object Demo ""
    zsh_case "Demo gateway (simulated)|Lab \$(touch $scratch/ran)" compare ""
    zsh_case "table|csv|json" history --format ""
fi

[[ -e $scratch/ran ]] && fail "a device name was run as a command"
((failures == 0)) && echo "completions: all passed"
((failures == 0))
