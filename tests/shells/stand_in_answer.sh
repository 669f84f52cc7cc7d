#!/bin/sh
# Stand-in for hov in the completion tests that need answers the real command tree never gives
# (error, no-space, file-extension, directory and keep-order directives, ActiveHelp lines).
# It prints the answer prepared in $STAND_IN_ANSWER and appends the words it was given, each in
# brackets, as one line to $STAND_IN_LOG, after the value of HOV_ACTIVE_HELP when that is set.
if [ -n "${STAND_IN_LOG:-}" ]; then
    if [ -n "${HOV_ACTIVE_HELP+x}" ]; then
        printf 'HOV_ACTIVE_HELP=%s ' "$HOV_ACTIVE_HELP" >>"$STAND_IN_LOG"
    fi
    for word in "$@"; do
        printf '[%s]' "$word"
    done >>"$STAND_IN_LOG"
    echo >>"$STAND_IN_LOG"
fi
printf '%s\n' "${STAND_IN_ANSWER:-:0}"
echo "Completion ended with directive: (stand-in)" >&2
