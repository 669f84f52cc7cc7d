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

# --- The real program: one smoke row --------------------------------------------------------
# The candidate lists themselves are the request tests' (tests/completion/request_test.cpp); here
# the script meets the real program once, and its glue is proven against the stand-in below.

# Loading the script takes away other completions registered for hov.
complete -c hov -f -a registered-by-hand
load_script

check "root commands with descriptions" 'hov ' \
    completion\t'Generate the autocompletion script for the specified shell' \
    help\t'Help about any command' \
    instance\t'Perform actions on specific instances.'

# --- Stand-in answers: the glue for each kind of answer, the program's and those it never sends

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

# The flags of register as the program answers "-" after it, long and short forms apart.
set -l register_flags \
    --controller\t'IPV4 of the central server.'\n-C\t'IPV4 of the central server.' \
    --copies\t'Number of copies to hold.'\n-c\t'Number of copies to hold.' \
    --freq\t'Cron interval for backups.'\n-f\t'Cron interval for backups.' \
    --hostname\t'Hostname of the server instance.'\n-H\t'Hostname of the server instance.' \
    --tool\t'Backup tool.'\n-t\t'Backup tool.'
set -gx STAND_IN_ANSWER (string join \n -- $register_flags :4 | string collect)
check "flags in fish's order, descriptions kept" 'hov -' $flags
set -gx STAND_IN_ANSWER (string join \n -- $register_flags :0 | string collect)
check "candidates and directive 0: no file names among them" 'hov ' $flags

set -gx STAND_IN_ANSWER --controller\t'IPV4 of the central server.'\n:4
check "a single match" 'hov --cont' --controller\t'IPV4 of the central server.'

set -gx STAND_IN_ANSWER :0
check "nothing and directive 0: file names" 'hov ' $files
check "nothing and directive 0: the file names that match" 'hov k' known-file.txt
set -gx STAND_IN_ANSWER :4
check "nothing and directive 4: no file names either" 'hov k'

set -gx STAND_IN_ANSWER completion\nhelp\ninstance\n:4
load_script --no-descriptions
check "a script without descriptions" 'hov ' completion help instance
load_script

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
