# Completion in PowerShell: the script written by `hov completion powershell` is loaded, and
# TabExpansion2 (what PSReadLine calls on Tab) completes prepared command lines. Each case checks
# the results: the inserted text, the list text and the tool tip of each, or PowerShell's own path
# completion. One pwsh process runs every case. Run by run.sh in its sandbox.

$ErrorActionPreference = 'Stop'
$script:Passed = 0
$script:Failed = 0
$RealHov = Join-Path $env:REAL_BIN 'hov'

# Dot-sourced, so that the script defines its functions at the top level as a user's session does.
function Import-Script([string[]]$Arguments) {
    & $RealHov completion powershell @Arguments | Out-String | Invoke-Expression
}

# One line per result: "inserted|listed|tool tip", or "path: name" for PowerShell's own paths.
function Complete-Line([string]$Line) {
    $Completion = TabExpansion2 -inputScript $Line -cursorColumn $Line.Length
    foreach ($Match in $Completion.CompletionMatches) {
        if ($Match.ResultType -like 'Provider*') {
            "path: $($Match.ListItemText)"
        } else {
            "$($Match.CompletionText)|$($Match.ListItemText)|$($Match.ToolTip)"
        }
    }
}

function Test-Equal([string]$Name, [string[]]$Expected, [string[]]$Actual) {
    $ExpectedText = $Expected -join "`n"
    $ActualText = $Actual -join "`n"
    if ($ExpectedText -ceq $ActualText) {
        $script:Passed++
    } else {
        $script:Failed++
        "FAIL powershell: $Name`n--- expected`n$ExpectedText`n--- actual`n$ActualText"
    }
}

function Test-Line([string]$Name, [string]$Line, [string[]]$Expected) {
    Test-Equal "$Name`: completing `"$Line`"" $Expected (Complete-Line $Line)
}

function Set-TabFunction([string]$Function) {
    Set-PSReadLineKeyHandler -Chord Tab -Function $Function
}

$Flags = @(
    '--controller |--controller  (IPV4 of the central server.)|IPV4 of the central server.'
    '--copies |--copies      (Number of copies to hold.)|Number of copies to hold.'
    '--freq |--freq        (Cron interval for backups.)|Cron interval for backups.'
    '--hostname |--hostname    (Hostname of the server instance.)|Hostname of the server instance.'
    '--tool |--tool        (Backup tool.)|Backup tool.'
    '-c |-c            (Number of copies to hold.)|Number of copies to hold.'
    '-C |-C            (IPV4 of the central server.)|IPV4 of the central server.'
    '-f |-f            (Cron interval for backups.)|Cron interval for backups.'
    '-H |-H            (Hostname of the server instance.)|Hostname of the server instance.'
    '-t |-t            (Backup tool.)|Backup tool.'
)
$Paths = @('path: known-file.txt', 'path: notes.md', 'path: other', 'path: subdir')

# --- The real program: one smoke row --------------------------------------------------------
# The candidate lists themselves are the completion engine's unit table
# (src/cli/completion/candidates_test.cpp); here the script meets the real program once, and its
# glue is proven against the stand-in below.

Import-Module PSReadLine
Set-TabFunction Complete
. Import-Script

$RootCommands = @(
    'completion |completion  (Generate the autocompletion script for the specified shell)|Generate the autocompletion script for the specified shell'
    'help |help        (Help about any command)|Help about any command'
    'instance |instance    (Perform actions on specific instances.)|Perform actions on specific instances.'
)
Test-Line 'root commands with descriptions' 'hov ' $RootCommands

# --- Stand-in answers: the glue for each kind of answer, the program's and those it never sends

$env:PATH = "$env:STAND_IN_BIN$([IO.Path]::PathSeparator)$env:PATH"

Set-Content -Path $env:STAND_IN_LOG -Value $null
$null = Complete-Line 'hov instance register --co'
$null = Complete-Line 'hov instance '
$null = Complete-Line 'hov "a b" c'
Test-Equal 'the words of the requests' @(
    'HOV_ACTIVE_HELP=0 [__complete][instance][register][--co]'
    'HOV_ACTIVE_HELP=0 [__complete][instance][]'
    'HOV_ACTIVE_HELP=0 [__complete][a b][c]'
) (Get-Content $env:STAND_IN_LOG)
Test-Equal 'HOV_ACTIVE_HELP is set back after the request' @('unset') @($(if ($null -eq $env:HOV_ACTIVE_HELP) { 'unset' } else { $env:HOV_ACTIVE_HELP }))

$env:STAND_IN_ANSWER = "alpha`tfirst`n:1"
Test-Line 'error: paths' 'hov k' @('path: known-file.txt')

# The flags of register as the program answers "-" after it, long and short forms apart.
$RegisterFlags = @(
    "--controller`tIPV4 of the central server.", "-C`tIPV4 of the central server."
    "--copies`tNumber of copies to hold.", "-c`tNumber of copies to hold."
    "--freq`tCron interval for backups.", "-f`tCron interval for backups."
    "--hostname`tHostname of the server instance.", "-H`tHostname of the server instance."
    "--tool`tBackup tool.", "-t`tBackup tool."
) -join "`n"
$env:STAND_IN_ANSWER = "$RegisterFlags`n:4"
Test-Line 'flags sorted, descriptions padded and as tool tips' 'hov -' $Flags
$env:STAND_IN_ANSWER = "$RegisterFlags`n:0"
Test-Line 'candidates and directive 0: no paths among them' 'hov ' $Flags

$env:STAND_IN_ANSWER = "--controller`tIPV4 of the central server.`n:4"
Test-Line 'a single match' 'hov --cont' @('--controller |--controller|IPV4 of the central server.')

$env:STAND_IN_ANSWER = ':0'
Test-Line 'nothing and directive 0: paths' 'hov ' $Paths
Test-Line 'nothing and directive 0: the paths that match' 'hov k' @('path: known-file.txt')
$env:STAND_IN_ANSWER = ':4'
Test-Line 'nothing and directive 4: one result that keeps the word, no paths' 'hov k' @('k| | ')

$env:STAND_IN_ANSWER = @(
    "completion`tGenerate the autocompletion script for the specified shell"
    "help`tHelp about any command"
    "instance`tPerform actions on specific instances."
    ':4'
) -join "`n"
Set-TabFunction MenuComplete
Test-Line 'menu completion lists bare texts, descriptions as tool tips' 'hov ' @(
    'completion |completion|Generate the autocompletion script for the specified shell'
    'help |help|Help about any command'
    'instance |instance|Perform actions on specific instances.'
)
$env:STAND_IN_ANSWER = "instance`tPerform actions on specific instances.`n:4"
Set-TabFunction TabCompleteNext
Test-Line 'tab-complete-next inserts no space' 'hov in' @(
    'instance|instance|Perform actions on specific instances.'
)
Set-TabFunction Complete

$env:STAND_IN_ANSWER = "completion`nhelp`ninstance`n:4"
Set-Content -Path $env:STAND_IN_LOG -Value $null
. Import-Script '--no-descriptions'
Test-Line 'a script without descriptions' 'hov ' @(
    'completion |completion| ', 'help |help| ', 'instance |instance| '
)
Test-Equal 'the script without descriptions asks for none' @(
    'HOV_ACTIVE_HELP=0 [__completeNoDesc][]'
) (Get-Content $env:STAND_IN_LOG)
. Import-Script

$env:STAND_IN_ANSWER = "foo`tthe foo`n:2"
Test-Line 'no space after the completed word' 'hov f' @('foo|foo|the foo')

$env:STAND_IN_ANSWER = "zeta`nalpha`nmid`n:32"
Test-Line 'order kept' 'hov ' @('zeta |zeta| ', 'alpha |alpha| ', 'mid |mid| ')
$env:STAND_IN_ANSWER = "zeta`nalpha`nmid`n:0"
Test-Line 'sorted otherwise' 'hov ' @('alpha |alpha| ', 'mid |mid| ', 'zeta |zeta| ')

$env:STAND_IN_ANSWER = "txt`n:8"
Test-Line 'file extensions: paths' 'hov k' @('path: known-file.txt')
$env:STAND_IN_ANSWER = "subdir`n:16"
Test-Line 'directories: paths' 'hov s' @('path: subdir')

$env:STAND_IN_ANSWER = "a b`$c#d;e,f'g{h}i(j)k`"l``m|n<o>p&q@r`tspecial`n:4"
Test-Line 'special characters are escaped with backticks' 'hov a' @(
    "a`` b```$c``#d``;e``,f``'g``{h``}i``(j``)k```"l````m``|n``<o``>p``&q``@r |a b`$c#d;e,f'g{h}i(j)k`"l``m|n<o>p&q@r|special"
)

$env:STAND_IN_ANSWER = "tar`ttape archive`n:4"
Test-Line 'the flag part goes back before each value' 'hov --tool=t' @('--tool=tar |tar|tape archive')

$env:STAND_IN_ANSWER = ":4`nfoo`n:4"
Test-Line 'every line equal to the directive line is removed' 'hov ' @('foo |foo| ')

$env:STAND_IN_ANSWER = "foo`n:4"
$env:BASH_COMP_DEBUG_FILE = Join-Path $env:SANDBOX 'powershell-debug.log'
$null = Complete-Line 'hov f'
Remove-Item Env:BASH_COMP_DEBUG_FILE
Test-Equal 'the debug trace' @('True') @([string](Select-String -Quiet -Path (Join-Path $env:SANDBOX 'powershell-debug.log') -Pattern 'starting completion logic'))

"powershell: $script:Passed passed, $script:Failed failed"
if ($script:Failed -ne 0) {
    exit 1
}
