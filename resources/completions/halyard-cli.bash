# bash completion for halyard-cli.
# The commands, options and choices come from `halyard-cli ... --help` each
# time, so the completion follows the program it completes; device names come
# from `halyard-cli devices`.

# CLI11's help as a table, one line each: "sub NAME", "opt NAME TAKES_VALUE
# CHOICES" and "pos NAME CHOICES" (CHOICES comma-separated, or empty). An
# entry starts two spaces in; its term (name, type, choices) ends at the
# first run of two spaces, where the description begins.
_halyard_cli_awk='
/^[^ ].*:$/ { section = substr($0, 1, length($0) - 1); next }
/^  [^ ]/ {
    term = substr($0, 3)
    sub(/  .*/, "", term)
    n = split(term, t, " ")
    choices = ""
    if (match(term, /[{][^}]*[}]/)) choices = substr(term, RSTART + 1, RLENGTH - 2)
    if (section == "Subcommands") {
        print "sub", t[1]
    } else if (section == "Options") {
        value = (n > 1 && t[2] ~ /^[A-Z]/ && t[2] !~ /:$/) ? 1 : 0
        m = split(t[1], names, ",")
        for (i = 1; i <= m; i++) print "opt", names[i], value, choices
    } else if (section == "Positionals") {
        print "pos", t[1], choices
    }
}'

_halyard_cli_table() {
    "$@" --help 2>/dev/null | awk "$_halyard_cli_awk"
}

# Fields 2 and on of the table's first line whose kind is $2 and name $3 (or,
# with a number for $3, the $3-th line of that kind), joined by one blank.
_halyard_cli_entry() {
    awk -v kind="$2" -v key="$3" '$1 == kind && ($2 == key || ++seen == key) {
        $1 = ""; print substr($0, 2); exit }' <<<"$1"
}

# Adds to COMPREPLY the words of the list that begin with $1.
_halyard_cli_offer() {
    local typed=$1 word
    shift
    for word in "$@"; do
        [[ $word == "$typed"* ]] && COMPREPLY+=("$word")
    done
}

# Adds the comma-separated choices $2 that begin with $1.
_halyard_cli_offer_choices() {
    local -a list
    IFS=, read -ra list <<<"$2"
    _halyard_cli_offer "$1" "${list[@]}"
}

# Device names may hold blanks and shell characters: matched as text and
# offered quoted, never run through compgen -W, which would expand them.
_halyard_cli_devices() {
    local typed=${1//\\/} name
    typed=${typed#[\"\']}
    while IFS= read -r name; do
        [[ -n $name && $name == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done < <("$2" devices 2>/dev/null)
}

_halyard_cli() {
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
    local -a command=("$program") names
    local table entry option="" positional=0 i word
    table=$(_halyard_cli_table "${command[@]}")
    COMPREPLY=()

    # Walk the words before the cursor: subcommands lead to their own help,
    # an option that takes a value takes the next word, the rest are positional.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $option ]]; then
            # bash splits "--format=csv" at "=": the "=" leaves the value to come.
            [[ $word == "=" ]] || option=""
        elif [[ $word == -* ]]; then
            entry=$(_halyard_cli_entry "$table" opt "$word")
            [[ $entry == "$word 1"* ]] && option=$word
        elif ((positional == 0)) && grep -qxF "sub $word" <<<"$table"; then
            command+=("$word")
            table=$(_halyard_cli_table "${command[@]}")
        else
            ((positional++))
        fi
    done

    if [[ -n $option ]]; then
        [[ $cur == "=" ]] && return
        entry=$(_halyard_cli_entry "$table" opt "$option")
        entry=${entry#"$option 1"}
        _halyard_cli_offer_choices "$cur" "${entry# }"
    elif [[ $cur == -* ]]; then
        mapfile -t names < <(awk '$1 == "opt" { print $2 }' <<<"$table")
        _halyard_cli_offer "$cur" "${names[@]}"
    elif ((positional == 0)) && grep -q "^sub " <<<"$table"; then
        mapfile -t names < <(awk '$1 == "sub" { print $2 }' <<<"$table")
        _halyard_cli_offer "$cur" "${names[@]}"
    else
        entry=$(_halyard_cli_entry "$table" pos $((positional + 1)))
        if [[ $entry == *" "?* ]]; then
            _halyard_cli_offer_choices "$cur" "${entry#* }"
        # NAME is a device's in the device commands, where it comes first; a
        # later NAME (set-attributes DEVICE NAME) is a parameter's.
        elif [[ $entry == DEVICE* || ($entry == NAME* && $positional == 0) ]]; then
            _halyard_cli_devices "$cur" "$program"
        fi
    fi
}

complete -F _halyard_cli halyard-cli
