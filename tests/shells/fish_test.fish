# Completion in fish: the script written by `hov completion fish` is loaded, and fish's own
# completion engine (complete -C) completes prepared command lines. Each case checks the lines
# fish would offer ("text<TAB>description"), file names included. Run by run.sh in its sandbox.

set -g passed 0
set -g failed 0

function load_script
    $REAL_BIN/hov completion fish $argv | source
end

# check NAME LINE EXPECTED-LINE...
function check --argument-names name line
    set -l expected (string join \n -- $argv[3..-1] | string collect)
    set -l actual (complete -C "$line" | string collect)
    if test "$actual" = "$expected"
        set -g passed (math $passed + 1)
    else
        set -g failed (math $failed + 1)
        printf 'FAIL fish: %s: completing "%s"\n--- expected\n%s\n--- actual\n%s\n' $name $line "$expected" "$actual"
    end
end

# check_equal NAME EXPECTED ACTUAL
function check_equal --argument-names name expected actual
    if test "$actual" = "$expected"
        set -g passed (math $passed + 1)
    else
        set -g failed (math $failed + 1)
        printf 'FAIL fish: %s\n--- expected\n%s\n--- actual\n%s\n' $name "$expected" "$actual"
    end
end

# In fish's order: short forms first, case folded.
set -l flags \
    -C\t'IPV4 of the central server.' \
    -c\t'Number of copies to hold.' \
    -f\t'Cron interval for backups.' \
    -H\t'Hostname of the server instance.' \
    -t\t'Backup tool.' \
    --controller\t'IPV4 of the central server.' \
    --copies\t'Number of copies to hold.' \
    --freq\t'Cron interval for backups.' \
    --hostname\t'Hostname of the server instance.' \
    --tool\t'Backup tool.'
set -l files known-file.txt notes.md other/ subdir/

# --- The real program ------------------------------------------------------------------------

# Loading the script takes away other completions registered for hov.
complete -c hov -f -a registered-by-hand
load_script

check "root commands with descriptions" 'hov ' \
    completion\t'Generate the autocompletion script for the specified shell' \
    help\t'Help about any command' \
    instance\t'Perform actions on specific instances.'
check "required flags of register" 'hov instance register ' $flags
check "flag names after a dash" 'hov instance register -' $flags
check "a given flag is not offered again" 'hov instance register -C 10.0.0.1 --co' \
    --copies\t'Number of copies to hold.'
check "a single match" 'hov instance register --cont' --controller\t'IPV4 of the central server.'
check "a flag value falls back to file names" 'hov instance register --hostname ' $files
check "after -- the required flags are still offered" 'hov instance register -- ' $flags
check "help completes command names" 'hov help in' instance\t'Perform actions on specific instances.'
check "the shells of completion" 'hov completion ' \
    bash\t'Generate the autocompletion script for bash' \
    fish\t'Generate the autocompletion script for fish' \
    powershell\t'Generate the autocompletion script for powershell' \
    zsh\t'Generate the autocompletion script for zsh'
check "no subcommand matches: still no file names" 'hov k'
check "an unknown command gives file names" 'hov bogus k' known-file.txt

load_script --no-descriptions
check "a script without descriptions" 'hov ' completion help instance
load_script

# --- Stand-in answers: directives the real command tree never sends --------------------------

set -gx PATH $STAND_IN_BIN $PATH

echo -n >$STAND_IN_LOG
complete -C 'hov instance register --co' >/dev/null
complete -C 'hov instance ' >/dev/null
complete -C 'hov "a b" c' >/dev/null
load_script --no-descriptions
complete -C 'hov ' >/dev/null
load_script
check_equal "one request per attempt, with its words" \
    "HOV_ACTIVE_HELP=0 [__complete][instance][register][--co]
HOV_ACTIVE_HELP=0 [__complete][instance][]
HOV_ACTIVE_HELP=0 [__complete][a b][c]
HOV_ACTIVE_HELP=0 [__completeNoDesc][]" (cat $STAND_IN_LOG | string collect)

set -gx STAND_IN_ANSWER alpha\nbeta\n:4
check "a new attempt asks again" 'hov ' alpha beta
set -gx STAND_IN_ANSWER gamma\n:4
check "a new attempt asks again (second)" 'hov ' gamma

set -gx STAND_IN_ANSWER alpha\tfirst\n:1
check "error: file names" 'hov k' known-file.txt

set -gx STAND_IN_ANSWER foo\t'the foo'\n:2
check "no space: a second candidate with a dot" 'hov f' foo\t'the foo' foo.
set -gx STAND_IN_ANSWER foo/\n:2
check "no space: none needed after a slash" 'hov f' foo/

set -gx STAND_IN_ANSWER zeta\nalpha\nmid\n:32
check "order kept" 'hov ' zeta alpha mid
set -gx STAND_IN_ANSWER zeta\nalpha\nmid\n:0
check "sorted otherwise" 'hov ' alpha mid zeta

set -gx STAND_IN_ANSWER txt\n:8
check "file extensions: fish's file names" 'hov k' known-file.txt
set -gx STAND_IN_ANSWER subdir\n:16
check "directories: fish's file names" 'hov s' subdir/

set -gx STAND_IN_ANSWER alpha\n:0
check "no candidate left: file names" 'hov k' known-file.txt
set -gx STAND_IN_ANSWER :0\n\n
check "empty lines after the directive are ignored" 'hov k' known-file.txt

set -gx STAND_IN_ANSWER tar\t'tape archive'\n:4
check "the flag part goes back before each value" 'hov --tool=t' --tool=tar\t'tape archive'

set -gx STAND_IN_ANSWER foo\n:4
set -gx BASH_COMP_DEBUG_FILE $SANDBOX/fish-debug.log
complete -C 'hov f' >/dev/null
set -e BASH_COMP_DEBUG_FILE
check_equal "the debug trace" yes (grep -q 'starting completion logic' $SANDBOX/fish-debug.log; and echo yes)

echo "fish: $passed passed, $failed failed"
test $failed -eq 0
