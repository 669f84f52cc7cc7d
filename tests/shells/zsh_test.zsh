# Completion in zsh: an interactive zsh with compinit runs in a pseudo-terminal (zsh/zpty) and
# loads the script written by `hov completion zsh`. Each case types a command line and Tab, then
# checks what zsh did: the line as it stands afterwards (dumped by a widget bound to ^T) and the
# list zsh printed on the terminal. Run by run.sh in its sandbox.

setopt extendedglob
zmodload zsh/zpty

integer passed=0 failed=0
dump=$SANDBOX/zsh-buffer
mkdir -p $SANDBOX/zdotdir $SANDBOX/zfunctions
"$REAL_BIN/hov" completion zsh >$SANDBOX/zfunctions/_hov
"$REAL_BIN/hov" completion zsh >$SANDBOX/hov.zsh
"$REAL_BIN/hov" completion zsh --no-descriptions >$SANDBOX/hov-nodesc.zsh

cat >$SANDBOX/zdotdir/.zshrc <<'EOF'
PS1='zsh> '
autoload -U compinit
compinit -u -D
dump-buffer() { print -r -- "$BUFFER" >"$DUMP.tmp" && mv "$DUMP.tmp" "$DUMP" }
zle -N dump-buffer
bindkey '^T' dump-buffer
EOF

# Output of the interactive zsh read so far, without terminal control sequences.
typeset -g screen

read_screen() {
    local chunk
    while zpty -r -t zsh chunk; do
        screen+=$chunk
    done
}

# Sends ^T and waits until the widget has written the line to $dump: at most 30 seconds, for a
# machine busy with other builds.
dump_line() {
    rm -f $dump
    zpty -w -n zsh $'\x14'
    integer tries
    for ((tries = 0; tries < 1500; tries++)); do
        read_screen
        [[ -e $dump ]] && return 0
        sleep 0.02
    done
    print -r -- "zsh did not answer; screen so far: ${(q+)screen}"
    return 1
}

# start_zsh SETUP-COMMAND: a new interactive zsh with the setup command run before the cases.
start_zsh() {
    zpty -d zsh 2>/dev/null
    zpty -b zsh "TERM=xterm COLUMNS=100 LINES=60 ZDOTDIR=$SANDBOX/zdotdir DUMP=$dump zsh -i"
    zpty -w zsh "$1"
    dump_line
}

# complete_line LINE: types LINE and Tab; prints the resulting line and the listed lines.
complete_line() {
    local line=$1 text
    # Start from an empty line and a drained terminal.
    zpty -w -n zsh $'\x15'
    dump_line
    screen=''
    zpty -w -n zsh "$line"$'\t'
    dump_line || return
    text=$(<$dump)
    print -r -- "line: $text"

    # Cursor movements end a piece of text; the rest of the control sequences go.
    local clean=$screen entry
    clean=${clean//$'\e'\[[0-9;?]#[a-zA-Z]/$'\n'}
    clean=${clean//$'\e'[=>]/}
    clean=${clean//?$'\b'/}
    clean=${clean//[$'\r\a']/$'\n'}
    local -a seen
    for entry in "${(@f)clean}"; do
        entry=${entry%%[[:space:]]#}
        [[ -n $entry ]] || continue
        # The prompt and the line itself, redrawn.
        [[ $entry == zsh\>* || $line == *"$entry"* || $text == *"$entry"* ]] && continue
        (( ${seen[(Ie)$entry]} )) && continue
        seen+=("$entry")
        print -r -- "list: $entry"
    done
}

# check NAME LINE <<< expected output
check() {
    local name=$1 line=$2 expected actual
    expected=$(cat)
    actual=$(complete_line "$line")
    if [[ $actual == "$expected" ]]; then
        passed+=1
    else
        failed+=1
        printf 'FAIL zsh: %s: completing "%s"\n--- expected\n%s\n--- actual\n%s\n' \
            "$name" "$line" "$expected" "$actual"
    fi
}

check_equal() {
    if [[ $3 == "$2" ]]; then
        passed+=1
    else
        failed+=1
        printf 'FAIL zsh: %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3"
    fi
}

# --- The real program, the script installed as _hov in fpath: one smoke row ------------------
# The candidate lists themselves are the request tests' (tests/completion/request_test.cpp); here
# the script meets the real program once, and its glue is proven against the stand-in below.

start_zsh "fpath=($SANDBOX/zfunctions \$fpath); compinit -u -D"

check "root commands with descriptions" 'hov ' <<'EOF'
line: hov 
list: completion  -- Generate the autocompletion script for the specified shell
list: help        -- Help about any command
list: instance    -- Perform actions on specific instances.
EOF

# --- Stand-in answers: the glue for each kind of answer, the program's and those it never sends

: >$STAND_IN_LOG
start_zsh "PATH=$STAND_IN_BIN:\$PATH; source $SANDBOX/hov.zsh"
check_equal "sourcing the script runs no request" "" "$(<$STAND_IN_LOG)"

complete_line 'hov instance register --co' >/dev/null
complete_line 'hov instance ' >/dev/null
complete_line 'hov "a b" c' >/dev/null
check_equal "the words of the requests" "[__complete][instance][register][--co]
[__complete][instance][]
[__complete][a b][c]" "$(<$STAND_IN_LOG)"

# answer TEXT: the stand-in's next answers.
answer() {
    zpty -w -n zsh $'\x15'
    zpty -w zsh "export STAND_IN_ANSWER=${(q+)1}"
    dump_line
}

answer $'alpha\tfirst\n:1'
check "error: nothing" 'hov ' <<'EOF'
line: hov 
EOF

# The flags of register as the program answers "-" after it, long and short forms apart.
register_flags=$'--controller\tIPV4 of the central server.\n-C\tIPV4 of the central server.
--copies\tNumber of copies to hold.\n-c\tNumber of copies to hold.
--freq\tCron interval for backups.\n-f\tCron interval for backups.
--hostname\tHostname of the server instance.\n-H\tHostname of the server instance.
--tool\tBackup tool.\n-t\tBackup tool.'

answer "$register_flags"$'\n:4'
check "the forms of a flag share the line of their description" 'hov -' <<'EOF'
line: hov -
list: --controller  -C  -- IPV4 of the central server.
list: --copies      -c  -- Number of copies to hold.
list: --freq        -f  -- Cron interval for backups.
list: --hostname    -H  -- Hostname of the server instance.
list: --tool        -t  -- Backup tool.
EOF
answer "$register_flags"$'\n:0'
check "candidates and directive 0: the common dash is inserted" 'hov ' <<'EOF'
line: hov -
EOF

answer $'--controller\tIPV4 of the central server.\n:4'
check "a single match is inserted with a space" 'hov --cont' <<'EOF'
line: hov --controller 
EOF

answer ':0'
check "nothing and directive 0: file names" 'hov ' <<'EOF'
line: hov 
list: known-file.txt  notes.md        other/          subdir/
EOF
check "nothing and directive 0: the file name that matches" 'hov k' <<'EOF'
line: hov known-file.txt 
EOF

answer ':4'
check "nothing and directive 4: no file names either" 'hov k' <<'EOF'
line: hov k
EOF

answer $'foo\tthe foo\n:2'
check "no space after the completed word" 'hov f' <<'EOF'
line: hov foo
EOF

answer $'zeta\nalpha\nmid\n:36'
check "order kept" 'hov ' <<'EOF'
line: hov 
list: zeta   alpha  mid
EOF
answer $'zeta\nalpha\nmid\n:4'
check "sorted otherwise" 'hov ' <<'EOF'
line: hov 
list: alpha  mid    zeta
EOF

answer $'txt\n:8'
check "file names with an extension" 'hov k' <<'EOF'
line: hov known-file.txt 
EOF
check "file names without the extension are not offered" 'hov n' <<'EOF'
line: hov n
EOF

answer $':16'
check "directory names" 'hov s' <<'EOF'
line: hov subdir/
EOF
check "no file names among directories" 'hov k' <<'EOF'
line: hov k
EOF
answer $'subdir\n:16'
check "directory names inside the named directory" 'hov i' <<'EOF'
line: hov inner/
EOF

answer $'_activeHelp_ Pick one of these\nfoo\tthe foo\nfar\tthe far\n:4'
check "ActiveHelp is shown as a message above the candidates" 'hov f' <<'EOF'
line: hov f
list: Pick one of these
list: --
list: far  -- the far
list: foo  -- the foo
EOF

answer $'tar\ttape archive\n:4'
check "the flag part goes back before each value" 'hov --tool=t' <<'EOF'
line: hov --tool=tar 
EOF

answer $'a:b\tcolon\n:4'
check "a colon in a candidate" 'hov a' <<'EOF'
line: hov a:b 
EOF

answer $'alpha\n:0'
check "no candidate matches: file names" 'hov k' <<'EOF'
line: hov known-file.txt 
EOF

zpty -w -n zsh $'\x15'
zpty -w zsh "export BASH_COMP_DEBUG_FILE=$SANDBOX/zsh-debug.log"
dump_line
complete_line 'hov a' >/dev/null
check_equal "the debug trace" yes "$(grep -q 'starting completion logic' $SANDBOX/zsh-debug.log && echo yes)"

# The script without descriptions asks for none, and lists what it gets as bare words.
: >$STAND_IN_LOG
start_zsh "PATH=$STAND_IN_BIN:\$PATH; source $SANDBOX/hov-nodesc.zsh"
answer $'completion\nhelp\ninstance\n:4'
check "a script without descriptions" 'hov ' <<'EOF'
line: hov 
list: completion  help        instance
EOF
check_equal "the script without descriptions asks for none" "[__completeNoDesc][]" \
    "$(<$STAND_IN_LOG)"

zpty -d zsh
print -r -- "zsh: $passed passed, $failed failed"
(( failed == 0 ))
