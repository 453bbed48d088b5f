#!/bin/bash
# labeltool's bash completion, driven as bash drives it (COMP_WORDS,
# COMP_CWORD, the function that 'complete -p labeltool' names), against the
# commands and options that labeltool's own --help lists, and files in a
# scratch folder whose names have spaces.
#   bash labeltool_completion_test.sh COMPLETION LABELTOOL SCRATCH
set -u
completion=$(realpath "$1") labeltool=$(realpath "$2") scratch=$3
failures=0

# shellcheck source=/dev/null
source "$completion" || exit 1
spec=$(complete -p labeltool) || { echo "no completion for labeltool"; exit 1; }
function=$(sed -n 's/.*-F \([^ ]*\) .*/\1/p' <<<"$spec")
[[ -n $function ]] || { echo "no completion function in: $spec"; exit 1; }

# The completions of a command line whose last word is being completed,
# sorted, one a line.
completions() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(( $# - 1 ))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" labeltool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local want=$1
    shift
    local got
    got=$(completions "$@")
    if [[ $got != "$want" ]]; then
        printf 'labeltool completion of [%s]:\n  want: %s\n  got:  %s\n' "$*" "${want//$'\n'/ | }" "${got//$'\n'/ | }"
        failures=$((failures + 1))
    fi
}

lines() { printf '%s\n' "$@" | sort; }

# Commands and options as --help lists them.
help_commands=$("$labeltool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p' | sort)
help_options() { "$labeltool" "$@" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n' | sort; }
grep -qx check <<<"$help_commands" && grep -qx import <<<"$help_commands" || { echo "labeltool --help lists: $help_commands"; exit 1; }

mkdir -p "$scratch/de dir" && cd "$scratch" || exit 1
touch Initial.xml "my labels.xml" "de dir/Initial.xml"

# Commands: all of them, and one by its start.
expect "$help_commands" labeltool ''
expect "check" labeltool ch
expect "check" labeltool --color never ch
# Options: each command's, as its --help has them.
expect "$(help_options)" labeltool -
for command in $help_commands; do
    expect "$(help_options "$command")" labeltool "$command" -
done
expect "--format" labeltool check --form
# An option's values.
expect "$(lines text json sarif)" labeltool check --format ''
expect "json" labeltool check --format j
expect "$(lines text json sarif)" labeltool check --format = ''
expect "sarif" labeltool check --format = s
expect "$(lines auto always never)" labeltool --color ''
expect "$(lines table csv json)" labeltool stats --format ''
# Files: for file arguments, after options and their values, for a file
# option, names with spaces kept whole; none for a number.
expect "$(lines Initial.xml 'de dir' 'my labels.xml')" labeltool check ''
expect "Initial.xml" labeltool check --format json Ini
expect "my labels.xml" labeltool check Initial.xml my
expect "de dir/Initial.xml" labeltool list 'de dir/'
expect "Initial.xml" labeltool init Initial.xml -o I
expect "Initial.xml" labeltool merge Initial.xml In
expect "" labeltool get Initial.xml ''
expect "" labeltool pseudo --ratio ''
expect "" labeltool list Initial.xml ''

if (( failures > 0 )); then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "labeltool completion: commands, options, values and files as --help has them"
