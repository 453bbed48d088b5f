# Named steps for the project's scripts (sourced by setup.sh, main.sh and
# test.sh): when a command fails, the script says which step it was in, the
# command and its line, and what to do, before it exits non-zero.
#
#   step NAME [WHAT TO DO...]   the commands that follow belong to step NAME
#
# Commands tested by if, while, && or || are not failures; a function that is
# called so runs without the trap as well.
set -E
_step_pid=$BASHPID
_step_name="start"
_step_hint=""
step() {
  _step_name=$1
  _step_hint=${*:2}
}
_step_failed() {   # _step_failed STATUS FILE LINE
  # Said once, by the script itself: a subshell's failure reaches it too.
  [[ $BASHPID == "$_step_pid" ]] || return 0
  local script=${0##*/} command
  # The command as the file has it (a failed function's last command would
  # only say "return 1").
  command=$(sed -n "${3}p" "$2" 2>/dev/null) || true
  command=${command#"${command%%[![:space:]]*}"}
  echo "$script: step '$_step_name' failed (exit $1) at ${2##*/}:$3: ${command:-?}" >&2
  if [[ -n $_step_hint ]]; then echo "$script: $_step_hint" >&2; fi
}
trap '_step_failed "$?" "${BASH_SOURCE[0]}" "$LINENO"' ERR
