# Holds a script to what Windows PowerShell 5.1 runs, with PowerShell 7's parser: the script
# parses, is plain ASCII (5.1 reads a file without a byte order mark in the ANSI code page), uses
# none of the syntax that only PowerShell 6 or 7 has (?:, ??, ??=, ?., ?[], && and ||, clean
# blocks, & to run in the background, `u{} escapes, the variables 5.1 does not set), and calls
# only the cmdlets, parameters, .NET types and members of the tables below, each of which 5.1 on
# .NET Framework 4.5 has. A name new to the script is refused until it is checked against 5.1
# and added here. Positional arguments to cmdlets are refused (the parameter they bind to could
# be one 5.1 lacks), and so is a command named by an expression, which no table can hold (a path
# in a variable, & $Path, is a program's or a script's, not a cmdlet's).
# The rules are first proven against a table of scripts each of which breaks one of them.
# Usage: pwsh -File powershell51_rules.ps1 SCRIPT
# Prints "ok: ..." or "FAILED: ..." per check, as the shell kit does; exits 1 on any failure.
param([Parameter(Mandatory = $true)][string]$Script)

Set-StrictMode -Version 3.0
$ErrorActionPreference = 'Stop'
$Language = 'System.Management.Automation.Language'

# The cmdlets a script may call, with the parameters it may give them; a switch has no value.
$Cmdlets = @{
    'Get-ChildItem' = @{ LiteralPath = 'value'; Filter = 'value'; File = 'switch' }
    'Get-Item' = @{ LiteralPath = 'value' }
    'Join-Path' = @{ Path = 'value'; ChildPath = 'value' }
    'Move-Item' = @{ LiteralPath = 'value'; Destination = 'value'; Force = 'switch' }
    'Out-String' = @{}
    'New-Item' = @{ ItemType = 'value'; Path = 'value'; Force = 'switch' }
    'New-Object' = @{ TypeName = 'value'; ArgumentList = 'value'; Property = 'value' }
    'Set-StrictMode' = @{ Version = 'value' }
    'Start-Sleep' = @{ Seconds = 'value' }
    'Test-Path' = @{ LiteralPath = 'value'; PathType = 'value' }
}

# The types a script may name: PowerShell's own and those of .NET Framework 4.5.
$Types = @(
    'CmdletBinding', 'Parameter', 'ValidateRange', 'ValidateSet', 'hashtable', 'int', 'string',
    'PSObject', 'System.Console', 'System.Convert', 'System.DateTime',
    'System.Diagnostics.EventLog', 'System.Diagnostics.EventLogEntryType',
    'System.Diagnostics.Process', 'System.Diagnostics.ProcessStartInfo',
    'System.Diagnostics.Stopwatch', 'System.Environment', 'System.Globalization.CultureInfo',
    'System.StringComparison',
    'System.IO.File', 'System.Net.Dns', 'System.PlatformID',
    'System.Security.Cryptography.SHA1', 'System.Security.Principal.WindowsBuiltInRole',
    'System.Security.Principal.WindowsIdentity', 'System.Security.Principal.WindowsPrincipal',
    'System.Text.RegularExpressions.Regex', 'System.Text.UTF8Encoding', 'System.Version'
)

# The static members a script may use, as [Type]::Member.
$StaticMembers = @(
    'System.Console::Out', 'System.Convert::ToUInt32', 'System.DateTime::Now',
    'System.Diagnostics.EventLog::CreateEventSource', 'System.Diagnostics.EventLog::SourceExists',
    'System.Diagnostics.EventLog::WriteEntry', 'System.Diagnostics.EventLogEntryType::Error',
    'System.Diagnostics.EventLogEntryType::Information', 'System.Diagnostics.Process::Start',
    'System.Diagnostics.Stopwatch::StartNew', 'System.Environment::OSVersion',
    'System.Environment::SystemDirectory', 'System.Environment::GetEnvironmentVariable',
    'System.Environment::SetEnvironmentVariable', 'System.StringComparison::OrdinalIgnoreCase', 'System.Globalization.CultureInfo::InvariantCulture',
    'System.IO.File::AppendAllText', 'System.IO.File::Move', 'System.IO.File::WriteAllText',
    'System.Net.Dns::GetHostName', 'System.PlatformID::Win32NT',
    'System.Security.Cryptography.SHA1::Create',
    'System.Security.Principal.WindowsBuiltInRole::Administrator',
    'System.Security.Principal.WindowsIdentity::GetCurrent',
    'System.Text.RegularExpressions.Regex::Replace', 'System.Version::Parse'
)

# The members a script may use on a value (the type of a value is not known before it runs, so
# these are names, each of which the types it is used on have in .NET Framework 4.5), and the
# properties of the script's own objects and tables.
$InstanceMembers = @(
    'Add', 'Arguments', 'ComputeHash', 'CreateNoWindow', 'Dispose', 'Elapsed', 'EndsWith',
    'EnvironmentVariables', 'Exception', 'ExitCode', 'FileName', 'FullName', 'GetBytes',
    'InvocationInfo', 'IsInRole', 'Keys', 'Length', 'Message', 'Name', 'Platform',
    'PositionMessage', 'ReadToEndAsync', 'RedirectStandardError', 'RedirectStandardOutput',
    'Remove', 'Result', 'StandardError', 'StandardErrorEncoding', 'StandardOutput',
    'StandardOutputEncoding', 'Substring', 'ToString', 'TotalSeconds', 'Trim', 'TrimEnd',
    'UseShellExecute', 'WaitForExit', 'WriteLine',
    'Errors', 'Output', 'HOV_DEBUG'
)

# Automatic variables that PowerShell 6 and 7 set and 5.1 does not: there they are empty.
$NewerVariables = @('IsWindows', 'IsLinux', 'IsMacOS', 'IsCoreCLR', 'PSStyle',
    'EnabledExperimentalFeatures', 'PSNativeCommandArgumentPassing',
    'PSNativeCommandUseErrorActionPreference')

function Find-Nodes($Ast, [string]$Kind) {
    $Type = "$Language.$Kind" -as [type]
    $Ast.FindAll({ param($Node) $Node -is $Type }.GetNewClosure(), $true)
}

function Get-TypeNameText($TypeName) {
    $Name = $TypeName.FullName
    while ($Name.EndsWith('[]')) { $Name = $Name.Substring(0, $Name.Length - 2) }
    $Name
}

# What a script does that 5.1 would not run, one line each; nothing when it keeps the rules.
function Get-Findings([string]$Text) {
    $Tokens = $null
    $Errors = $null
    $Ast = [System.Management.Automation.Language.Parser]::ParseInput($Text, [ref]$Tokens,
        [ref]$Errors)
    foreach ($ParseError in $Errors) { "does not parse: $($ParseError.Message)" }
    if ($Text -match '[^\x00-\x7F]') { 'holds a character beyond ASCII' }

    foreach ($Node in Find-Nodes $Ast 'TernaryExpressionAst') { "uses ?: at $($Node.Extent.Text)" }
    foreach ($Node in Find-Nodes $Ast 'PipelineChainAst') { "uses && or || at $($Node.Extent.Text)" }
    foreach ($Node in Find-Nodes $Ast 'BinaryExpressionAst') {
        if ($Node.Operator -eq 'QuestionQuestion') { "uses ?? at $($Node.Extent.Text)" }
    }
    foreach ($Node in Find-Nodes $Ast 'AssignmentStatementAst') {
        if ($Node.Operator -eq 'QuestionQuestionEquals') { "uses ??= at $($Node.Extent.Text)" }
    }
    foreach ($Node in Find-Nodes $Ast 'MemberExpressionAst') {
        if ($Node.NullConditional) { "uses ?. at $($Node.Extent.Text)" }
    }
    foreach ($Node in Find-Nodes $Ast 'IndexExpressionAst') {
        if ($Node.NullConditional) { "uses ?[] at $($Node.Extent.Text)" }
    }
    foreach ($Node in Find-Nodes $Ast 'NamedBlockAst') {
        if ($Node.BlockKind -eq 'Clean') { 'has a clean block' }
    }
    foreach ($Node in Find-Nodes $Ast 'PipelineAst') {
        if ($Node.Background) { "runs in the background at $($Node.Extent.Text)" }
    }
    foreach ($Token in $Tokens) {
        if ($Token.Kind -eq 'StringExpandable' -and $Token.Text -match '`u\{') {
            'uses a `u{} escape at ' + $Token.Text
        }
    }
    foreach ($Node in Find-Nodes $Ast 'VariableExpressionAst') {
        if ($NewerVariables -contains $Node.VariablePath.UserPath) {
            "reads `$$($Node.VariablePath.UserPath), which 5.1 does not set"
        }
    }

    $Functions = @(Find-Nodes $Ast 'FunctionDefinitionAst' | ForEach-Object { $_.Name })
    foreach ($Command in Find-Nodes $Ast 'CommandAst') {
        $Name = $Command.GetCommandName()
        # A path the script was given (& $Path): a program or a script, whose parameters are
        # its own, not a cmdlet's.
        if ($Command.InvocationOperator -eq 'Ampersand' -and
            $Command.CommandElements[0] -is [System.Management.Automation.Language.VariableExpressionAst]) {
            continue
        }
        if (-not $Name) { "runs a command named by a value: $($Command.Extent.Text)"; continue }
        if ($Functions -contains $Name) { continue }
        if (-not $Cmdlets.ContainsKey($Name)) { "calls $Name, not in the table of cmdlets"; continue }
        $Parameters = $Cmdlets[$Name]
        $Elements = $Command.CommandElements
        for ($Index = 1; $Index -lt $Elements.Count; $Index++) {
            $Element = $Elements[$Index]
            if ($Element -isnot [System.Management.Automation.Language.CommandParameterAst]) {
                "gives $Name a positional argument: $($Element.Extent.Text)"
                continue
            }
            # Parameter names are compared whole: an abbreviation could stand for a new one.
            $Parameter = $Element.ParameterName
            if (-not $Parameters.ContainsKey($Parameter)) {
                "gives $Name -$Parameter, not in its row of the table"
                continue
            }
            if ($Parameters[$Parameter] -eq 'value' -and $null -eq $Element.Argument) { $Index++ }
        }
    }

    $Named = @()
    $Named += Find-Nodes $Ast 'TypeExpressionAst' | ForEach-Object { $_.TypeName }
    $Named += Find-Nodes $Ast 'TypeConstraintAst' | ForEach-Object { $_.TypeName }
    $Named += Find-Nodes $Ast 'AttributeAst' | ForEach-Object { $_.TypeName }
    foreach ($TypeName in $Named) {
        $Name = Get-TypeNameText $TypeName
        if ($Types -notcontains $Name) { "names the type [$Name], not in the table of types" }
    }
    foreach ($Command in Find-Nodes $Ast 'CommandAst') {
        if ($Command.GetCommandName() -ne 'New-Object') { continue }
        $Elements = $Command.CommandElements
        for ($Index = 1; $Index -lt $Elements.Count - 1; $Index++) {
            $Element = $Elements[$Index]
            if ($Element -is [System.Management.Automation.Language.CommandParameterAst] -and
                $Element.ParameterName -eq 'TypeName' -and
                $Types -notcontains $Elements[$Index + 1].Extent.Text) {
                "makes a $($Elements[$Index + 1].Extent.Text), not in the table of types"
            }
        }
    }

    foreach ($Node in Find-Nodes $Ast 'MemberExpressionAst') {
        if ($Node.Member -isnot [System.Management.Automation.Language.StringConstantExpressionAst]) {
            "names a member by a value: $($Node.Extent.Text)"
            continue
        }
        $Member = $Node.Member.Value
        if ($Node.Static) {
            $Full = (Get-TypeNameText $Node.Expression.TypeName) + '::' + $Member
            if ($StaticMembers -notcontains $Full) { "uses [$Full], not in the table of static members" }
        } elseif ($InstanceMembers -cnotcontains $Member) {
            "uses .$Member, not in the table of members"
        }
    }
}

$Failures = 0
function Test-Case([string]$Name, [bool]$Passed, [string[]]$Details) {
    if ($Passed) {
        "ok: $Name"
        return
    }
    "FAILED: $Name"
    foreach ($Detail in $Details) { "  $Detail" }
    $script:Failures++
}

# Each script breaks one rule: the rules must refuse it, for that reason.
$Broken = @(
    , @('$a = $b ? 1 : 2', 'uses ?: at')
    , @('$a = $b ?? 1', 'uses ?? at')
    , @('$a ??= 1', 'uses ??= at')
    , @('$a = ${b}?.Length', 'uses ?. at')
    , @('$a = ${b}?[0]', 'uses ?[] at')
    , @('Start-Sleep -Seconds 1 && Start-Sleep -Seconds 2', 'uses && or || at')
    , @('Start-Sleep -Seconds 1 || Start-Sleep -Seconds 2', 'uses && or || at')
    , @('function F { process { } clean { } }', 'has a clean block')
    , @('Start-Sleep -Seconds 1 &', 'runs in the background')
    , @('$a = "`u{2713}"', 'uses a `u{} escape')
    , @('if ($IsWindows) { }', '$IsWindows, which 5.1 does not set')
    , @("`$a = 'caf$([char]0xE9)'", 'holds a character beyond ASCII')
    , @('$a = (', 'does not parse')
    , @('Test-Json -Json $a', 'calls Test-Json, not in the table of cmdlets')
    , @('Join-Path -Path a -ChildPath b -AdditionalChildPath c', '-AdditionalChildPath, not in its row')
    , @('Start-Sleep -Duration $a', '-Duration, not in its row')
    , @('Test-Path -Lit $a', '-Lit, not in its row')
    , @('Join-Path -Path a b', 'a positional argument: b')
    , @("& ('Test-' + 'Json')", 'runs a command named by a value')
    , @('$a = [System.Convert]::ToHexString($b)', '[System.Convert::ToHexString], not in the table')
    , @('$a.ArgumentList.Add($b)', '.ArgumentList, not in the table')
    , @('$a = [System.Management.Automation.SemanticVersion]$b', 'names the type [System.Management.Automation.SemanticVersion]')
    , @('$a = New-Object -TypeName System.Text.Rune -ArgumentList 65', 'makes a System.Text.Rune')
)
foreach ($Case in $Broken) {
    $Findings = @(Get-Findings $Case[0])
    $Found = @($Findings | Where-Object { $_.Contains($Case[1]) })
    Test-Case "refused: $($Case[0]) ($($Case[1]))" ($Found.Count -gt 0) (@('found:') + $Findings)
}

$Findings = @(Get-Findings ([System.IO.File]::ReadAllText($Script)))
Test-Case "$([System.IO.Path]::GetFileName($Script)) keeps to what Windows PowerShell 5.1 runs" `
    ($Findings.Count -eq 0) $Findings
if ($Failures) {
    "$Failures check(s) failed"
    exit 1
}
'all checks passed'
