# Completion in bash: the script written by `hov completion bash` is loaded into a bash with
# bash-completion, and its completion function is called the way readline calls it (COMP_WORDS,
# COMP_CWORD, COMP_LINE, COMP_POINT, COMP_TYPE) for prepared command lines. Each case checks what
# bash then offers: the COMPREPLY entries, the options the script sets with compopt, and the file
# names readline falls back to when the script leaves COMPREPLY empty with "-o default" kept.
# Run by run.sh inside its sandbox.

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# load_script [--no-descriptions]: loads the script the real program writes. compopt works only
# while readline runs a completion function, so the tests record what the script asks of it; the
# builtin itself is visible while the script loads, as in an interactive shell.
load_script() {
    unset -f compopt
    source <("${REAL_BIN}/hov" completion bash "$@")
    compopt() {
        local IFS=' '
        options+=("$*")
    }
}
load_script

passed=0
failed=0

# Splits a command line into COMP_WORDS as readline does with the default COMP_WORDBREAKS for the
# lines used here: at white space, with a run of "=" or ":" as a word of its own.
split_like_readline() {
    local line=$1 word="" char i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        char=${line:i:1}
        if [[ ${char} == [[:space:]] ]]; then
            [[ -n ${word} ]] && COMP_WORDS+=("${word}")
            word=""
        elif [[ ${char} == [=:] ]]; then
            if [[ -n ${word} && ${word} != *[=:] ]]; then
                COMP_WORDS+=("${word}")
                word=""
            fi
            word+=${char}
        else
            if [[ ${word} == *[=:] ]]; then
                COMP_WORDS+=("${word}")
                word=""
            fi
            word+=${char}
        fi
    done
    if [[ -n ${word} ]]; then
        COMP_WORDS+=("${word}")
    else
        COMP_WORDS+=("")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
}

# Completes LINE with the cursor at its end and prints what bash offers.
complete_line() {
    local line=$1
    split_like_readline "${line}"
    COMP_LINE=${line}
    COMP_POINT=${#line}
    COMP_TYPE=${TAB_TYPE:-9}
    COMP_KEY=9
    COMPREPLY=()
    options=()
    local cur=${COMP_WORDS[COMP_CWORD]}
    __start_hov hov "${cur}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local entry option defaultOff=0 sort=sort
    for option in "${options[@]}"; do
        [[ ${option} == "+o default" ]] && defaultOff=1
        [[ ${option} == "-o nosort" ]] && sort=cat
    done
    # readline sorts what it shows unless told not to.
    for entry in "${COMPREPLY[@]}"; do
        echo "offer: ${entry}"
    done | LC_ALL=C "${sort}"
    for option in "${options[@]}"; do
        echo "compopt: ${option}"
    done
    if ((${#COMPREPLY[@]} == 0 && !defaultOff)); then
        echo "files: $(compgen -f -- "${cur}" | sort | tr '\n' ' ')"
    fi
}

# check NAME LINE < expected output
check() {
    local name=$1 line=$2 expected actual
    expected=$(cat)
    actual=$(complete_line "${line}")
    if [[ ${actual} == "${expected}" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL bash: %s: completing "%s"\n--- expected\n%s\n--- actual\n%s\n' \
            "${name}" "${line}" "${expected}" "${actual}"
    fi
}

# check_equal NAME EXPECTED ACTUAL
check_equal() {
    if [[ $3 == "$2" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL bash: %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3"
    fi
}

COLUMNS=80

# --- The real program: one smoke row --------------------------------------------------------
# The candidate lists themselves are the completion engine's unit table
# (src/cli/completion/candidates_test.cpp); here the script meets the real program once, and its
# glue is proven against the stand-in below.

check "root commands with descriptions, no file names" 'hov ' <<'EOF'
offer: completion  (Generate the autocompletion script for the specified shell)
offer: help        (Help about any command)
offer: instance    (Perform actions on specific instances.)
compopt: +o default
EOF

check_equal "registration" "complete -o default -F __start_hov hov" "$(complete -p hov)"

# --- Stand-in answers: the glue for each kind of answer, the program's and those it never sends

PATH=${STAND_IN_BIN}:${PATH}
export STAND_IN_ANSWER

: >"${STAND_IN_LOG}"
complete_line 'hov instance register --co' >/dev/null
complete_line 'hov instance ' >/dev/null
complete_line 'hov --tool=t' >/dev/null
load_script --no-descriptions
complete_line 'hov ' >/dev/null
load_script
check_equal "the words of the requests" "[__complete][instance][register][--co]
[__complete][instance][]
[__complete][--tool=t]
[__completeNoDesc][]" "$(cat "${STAND_IN_LOG}")"

STAND_IN_ANSWER=$'alpha\tfirst\nbeta\tsecond\n:1'
check "error: nothing from the program" 'hov ' <<'EOF'
files: known-file.txt notes.md other subdir 
EOF

# The root's answer, as the program gives it with descriptions.
root_commands=$'completion\tGenerate the autocompletion script for the specified shell
help\tHelp about any command
instance\tPerform actions on specific instances.'

STAND_IN_ANSWER=${root_commands}$'\n:0'
check "candidates and directive 0: file names stay allowed" 'hov ' <<'EOF'
offer: completion  (Generate the autocompletion script for the specified shell)
offer: help        (Help about any command)
offer: instance    (Perform actions on specific instances.)
EOF

STAND_IN_ANSWER=$'--controller\tIPV4 of the central server.\n:4'
check "a single match is inserted without its description" 'hov --cont' <<'EOF'
offer: --controller
compopt: +o default
EOF

STAND_IN_ANSWER=':0'
check "nothing and directive 0: file names" 'hov ' <<'EOF'
files: known-file.txt notes.md other subdir 
EOF
check "nothing and directive 0: the file names that match" 'hov k' <<'EOF'
files: known-file.txt 
EOF

STAND_IN_ANSWER=':4'
check "nothing and directive 4: no file names either" 'hov k' <<'EOF'
compopt: +o default
EOF

STAND_IN_ANSWER=${root_commands}$'\n:4'
COLUMNS=40
check "descriptions are cut to the terminal width" 'hov ' <<'EOF'
offer: completion  (Generate the autocompleti…)
offer: help        (Help about any command)
offer: instance    (Perform actions on specif…)
compopt: +o default
EOF
COLUMNS=80

TAB_TYPE=37
check "menu completion inserts bare texts" 'hov ' <<'EOF'
offer: completion
offer: help
offer: instance
compopt: +o default
EOF
unset TAB_TYPE

STAND_IN_ANSWER=$'completion\nhelp\ninstance\n:4'
load_script --no-descriptions
check "candidates without descriptions are offered bare" 'hov ' <<'EOF'
offer: completion
offer: help
offer: instance
compopt: +o default
EOF
load_script

STAND_IN_ANSWER=$'foo\tdescription\n:2'
check "no space after the completed word" 'hov f' <<'EOF'
offer: foo
compopt: -o nospace
EOF

STAND_IN_ANSWER=$'zeta\nalpha\nmid\n:32'
check "order kept" 'hov ' <<'EOF'
offer: zeta
offer: alpha
offer: mid
compopt: -o nosort
EOF

STAND_IN_ANSWER=$'txt\n:8'
check "file names filtered by extension" 'hov ' <<'EOF'
offer: known-file.txt
offer: other
offer: subdir
compopt: -o filenames
EOF

STAND_IN_ANSWER=$':16'
check "directory names only" 'hov ' <<'EOF'
offer: other
offer: subdir
compopt: -o filenames
EOF

STAND_IN_ANSWER=$'subdir\n:16'
check "directory names inside the named directory" 'hov ' <<'EOF'
offer: inner
compopt: -o filenames
EOF

STAND_IN_ANSWER=$'a b$c\tdescription\n:4'
check "a single match is shell-escaped" 'hov a' <<'EOF'
offer: a\ b\$c
compopt: +o default
EOF

STAND_IN_ANSWER=$'tar\ttape archive\n:4'
check "the value after flag= is completed on its own" 'hov --tool=t' <<'EOF'
offer: tar
compopt: +o default
EOF

STAND_IN_ANSWER=$'_activeHelp_ Pick one of these\nfoo\tthe foo\nfar\tthe far\n:4'
check "ActiveHelp is not shown on the first Tab press" 'hov f' <<'EOF'
offer: far  (the far)
offer: foo  (the foo)
compopt: +o default
EOF
TAB_TYPE=63
check "ActiveHelp is shown on the second Tab press" 'hov f' <<'EOF'

Pick one of these
offer: far  (the far)
offer: foo  (the foo)
compopt: +o default
EOF
unset TAB_TYPE

STAND_IN_ANSWER=$'foo\n:0'
export BASH_COMP_DEBUG_FILE=${SANDBOX}/bash-debug.log
complete_line 'hov f' >/dev/null
unset BASH_COMP_DEBUG_FILE
check_equal "the debug trace" "yes" "$(grep -q 'starting completion logic' "${SANDBOX}/bash-debug.log" &&
    grep -q 'About to run: eval hov __complete f' "${SANDBOX}/bash-debug.log" && echo yes)"

echo "bash: ${passed} passed, ${failed} failed"
((failed == 0))
