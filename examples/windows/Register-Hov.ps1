#Requires -Version 5.1
<#
.SYNOPSIS
Registers this Windows server with the backup controller, once.

.DESCRIPTION
Installs hov from its installer (MSI) when it is missing, registers the server under its host
name with a backup minute of its own, and leaves a marker holding the controller's replies, so
that every later run changes nothing. Written for Windows PowerShell 5.1, the one every Windows
Server has, and PowerShell 7 alike; run it as SYSTEM or as an administrator: from a Group Policy
startup script, an Intune platform script or Win32 app, a Configuration Manager program, or by
hand.

The backup minute comes from the host name (the first 8 hex digits of its SHA-1, modulo 60), so
that 300 servers do not all start their backup at 02:00 and a server keeps its minute; the Linux
examples (cloud-init, Ansible) pick the same minute for the same name.

A fleet boots together, and the controller may still be starting or shedding load: hov tries
again for up to RetryMaxTime when the controller could not be reached or answered 429 or 503,
and MaxTime ends its run whatever happens, so that a silent controller never holds the boot.

Everything the script does goes to %ProgramData%\hov\register.log (the installer's own log to
%ProgramData%\hov\install.log), and its outcome to the Application event log, source "hov",
with the exit code as the event ID, where the script may write it. The marker of a done
registration is %ProgramData%\hov\registered: remove it to register the server again.

Exit codes:
   0  registered, now or before (the marker is there)
   1  the script could not run: a parameter it refused, or a fault it does not know (the log
      has it)
   2  not run as an administrator or SYSTEM
  10  hov is missing and could not be installed: no installer found, the installer failed,
      another installation held it past InstallBusyTimeout, or hov.exe is still missing
  20  the controller refused the registration: it answered with an error status
  21  the controller could not be reached, or kept shedding load (429, 503), within
      RetryMaxTime: the next run tries again
  30  MaxTime passed before the registration was done
  40  hov failed otherwise: a setting it could not read, or another failure (the log has it)
  50  registered, but the marker could not be written: the next run registers again

.PARAMETER Controller
The controller's address (IPv4 or IPv6).

.PARAMETER Tool
The backup tool.

.PARAMETER Copies
The copies to keep.

.PARAMETER BackupHour
The hour of the backup (0-23); the minute comes from the host name.

.PARAMETER HostName
The name the controller knows the server by; by default the host name (what hostname.exe
prints), hashed for the minute as it is written, letter case included.

.PARAMETER RetryMaxTime
HOV_RETRY_MAX_TIME of the registration: how long hov makes again a request that the controller
provably did not act on. A duration: seconds (90, 2.5) or a number with s, m or h (90s, 2m, 1h).

.PARAMETER MaxTime
HOV_MAX_TIME of the registration: hov's whole run ends within this duration.

.PARAMETER DebugLevel
HOV_DEBUG of the registration: 1 traces each step into the log, 2 adds header fields and the
start of each body; 0 traces nothing.

.PARAMETER MsiPath
The installer to run when hov is missing; by default the newest hov-VERSION-x64.msi in the
script's own folder.

.PARAMETER InstallBusyTimeout
How long, in seconds, to wait for another installation in progress (msiexec's 1618).

.PARAMETER InstallBusyInterval
The seconds between two tries of the installer while another installation is in progress.

.PARAMETER HovPath
Where hov.exe is, or will be once installed; by default C:\Program Files\hov\hov.exe.

.PARAMETER DataRoot
The folder of the script's own folder "hov" (marker and logs); by default %ProgramData%.

.PARAMETER Msiexec
The Windows Installer program; by default msiexec.exe of the system folder. A PowerShell script
(.ps1) given here runs in this PowerShell with msiexec's arguments, and its exit code is taken
as msiexec's.

.EXAMPLE
powershell.exe -NoProfile -ExecutionPolicy Bypass -File Register-Hov.ps1 -Controller 192.0.2.10
#>
[CmdletBinding()]
param(
    [string]$Controller = '192.0.2.10',
    [string]$Tool = 'tar',
    [int]$Copies = 3,
    [ValidateRange(0, 23)]
    [int]$BackupHour = 2,
    [string]$HostName = '',
    [string]$RetryMaxTime = '10m',
    [string]$MaxTime = '15m',
    [ValidateSet('0', '1', '2')]
    [string]$DebugLevel = '0',
    [string]$MsiPath = '',
    [ValidateRange(0, 86400)]
    [int]$InstallBusyTimeout = 300,
    [ValidateRange(0, 3600)]
    [int]$InstallBusyInterval = 15,
    # Where the script finds things on the host; the defaults are Windows' own places.
    [string]$HovPath = '',
    [string]$DataRoot = '',
    [string]$Msiexec = ''
)

Set-StrictMode -Version 3.0
$ErrorActionPreference = 'Stop'

$ExitRegistered = 0
$ExitFault = 1
$ExitNotAdministrator = 2
$ExitInstallFailed = 10
$ExitRefused = 20
$ExitUnreachable = 21
$ExitTimeLimit = 30
$ExitHovFailed = 40
$ExitNoMarker = 50

$EventSource = 'hov'
# Text files are UTF-8 without a byte order mark, in both PowerShell versions.
$Utf8 = New-Object -TypeName System.Text.UTF8Encoding -ArgumentList $false
$Invariant = [System.Globalization.CultureInfo]::InvariantCulture
# The log starts again past this size; the previous one is kept beside it.
$LogLimitBytes = 1048576
$script:LogFile = $null

function Test-Windows {
    [System.Environment]::OSVersion.Platform -eq [System.PlatformID]::Win32NT
}

# Writes a message to the console and to the log file, its second and later lines indented; a
# log that cannot be written stops nothing.
function Write-Log([string]$Message) {
    $Stamp = [System.DateTime]::Now.ToString('yyyy-MM-dd HH:mm:ss', $Invariant)
    $Text = $Stamp + ' ' + (($Message.TrimEnd() -split "`r?`n") -join "`r`n    ")
    [System.Console]::Out.WriteLine($Text)
    if ($null -eq $script:LogFile) { return }
    try {
        [System.IO.File]::AppendAllText($script:LogFile, $Text + "`r`n", $Utf8)
    } catch {
        [System.Console]::Out.WriteLine('the log ' + $script:LogFile + ' cannot be written: ' +
            $_.Exception.Message)
        $script:LogFile = $null
    }
}

# The outcome of the run in the Application event log, with the exit code as the event ID.
# Only an administrator may add the source, and PowerShell on other systems has no event log:
# the run goes on without it.
function Write-Outcome([int]$Code, [string]$Message) {
    Write-Log $Message
    $Kind = [System.Diagnostics.EventLogEntryType]::Error
    if ($Code -eq $ExitRegistered) { $Kind = [System.Diagnostics.EventLogEntryType]::Information }
    if ($Message.Length -gt 16000) { $Message = $Message.Substring(0, 16000) + ' [...]' }
    try {
        if (-not [System.Diagnostics.EventLog]::SourceExists($EventSource)) {
            [System.Diagnostics.EventLog]::CreateEventSource($EventSource, 'Application')
        }
        [System.Diagnostics.EventLog]::WriteEntry($EventSource, $Message, $Kind, $Code)
    } catch {
        Write-Log ('the Application event log was not written: ' + $_.Exception.Message)
    }
}

# The backup minute of a host name: the first 8 hex digits of the SHA-1 of its UTF-8 bytes,
# modulo 60, as the Linux examples compute it.
function Get-BackupMinute([string]$Name) {
    $Sha1 = [System.Security.Cryptography.SHA1]::Create()
    try {
        $Digest = $Sha1.ComputeHash($Utf8.GetBytes($Name))
    } finally {
        $Sha1.Dispose()
    }
    $Hex = ''
    for ($Index = 0; $Index -lt 4; $Index++) { $Hex += $Digest[$Index].ToString('x2', $Invariant) }
    [int]([System.Convert]::ToUInt32($Hex, 16) % 60)
}

# One command line from arguments, quoted as Windows programs split it again: an argument with
# a blank or a quote, or an empty one, goes in quotes, with its quotes escaped and the
# backslashes before them (and before the closing quote) doubled.
function ConvertTo-CommandLine([string[]]$Arguments) {
    $Words = foreach ($Argument in $Arguments) {
        if ($Argument.Length -gt 0 -and $Argument -notmatch '[\s"]') {
            $Argument
        } else {
            $Escaped = [System.Text.RegularExpressions.Regex]::Replace($Argument, '(\\*)"', '$1$1\"')
            $Escaped = [System.Text.RegularExpressions.Regex]::Replace($Escaped, '(\\+)$', '$1$1')
            '"' + $Escaped + '"'
        }
    }
    $Words -join ' '
}

# Runs a program to its end, with the variables given set (or removed, when empty) on top of
# the script's environment; returns its exit code and what it wrote to each stream. The .NET
# process is used rather than the call operator, which Windows PowerShell turns into errors of
# its own when a program writes to standard error, and which does not wait for msiexec. A
# PowerShell script in the place of a program (a stand-in) runs in this PowerShell instead.
function Invoke-Program([string]$Path, [string[]]$Arguments, [hashtable]$Environment) {
    if ($Path.EndsWith('.ps1', [System.StringComparison]::OrdinalIgnoreCase)) {
        return Invoke-StandIn $Path $Arguments $Environment
    }
    $Start = New-Object -TypeName System.Diagnostics.ProcessStartInfo
    $Start.FileName = $Path
    $Start.Arguments = ConvertTo-CommandLine $Arguments
    $Start.UseShellExecute = $false
    $Start.CreateNoWindow = $true
    $Start.RedirectStandardOutput = $true
    $Start.RedirectStandardError = $true
    $Start.StandardOutputEncoding = $Utf8
    $Start.StandardErrorEncoding = $Utf8
    foreach ($Name in $Environment.Keys) {
        $Start.EnvironmentVariables.Remove($Name)
        if ($Environment[$Name]) { $Start.EnvironmentVariables.Add($Name, $Environment[$Name]) }
    }
    $Process = [System.Diagnostics.Process]::Start($Start)
    try {
        # Both streams are read at once: a program that fills one while the other is read
        # would wait forever.
        $Output = $Process.StandardOutput.ReadToEndAsync()
        $Errors = $Process.StandardError.ReadToEndAsync()
        $Process.WaitForExit()
        New-Object -TypeName PSObject -Property @{
            ExitCode = $Process.ExitCode
            Output = $Output.Result
            Errors = $Errors.Result
        }
    } finally {
        $Process.Dispose()
    }
}

# Runs a PowerShell script that stands in for a program, with the same arguments and variables;
# its exit code comes whole, where outside Windows a process's is cut to 8 bits.
function Invoke-StandIn([string]$Path, [string[]]$Arguments, [hashtable]$Environment) {
    $Saved = @{}
    foreach ($Name in $Environment.Keys) {
        $Saved[$Name] = [System.Environment]::GetEnvironmentVariable($Name)
        [System.Environment]::SetEnvironmentVariable($Name, $Environment[$Name])
    }
    try {
        $global:LASTEXITCODE = 0
        $Output = & $Path @Arguments | Out-String
        New-Object -TypeName PSObject -Property @{
            ExitCode = $global:LASTEXITCODE
            Output = $Output
            Errors = ''
        }
    } finally {
        foreach ($Name in $Saved.Keys) {
            [System.Environment]::SetEnvironmentVariable($Name, $Saved[$Name])
        }
    }
}

# The folder of the marker and the logs. When the script makes it on Windows, only SYSTEM and
# the administrators may write there (users read), so that nobody else can leave a marker that
# stops the registration.
function Initialize-StateFolder([string]$Folder) {
    if (Test-Path -LiteralPath $Folder -PathType Container) { return }
    $null = New-Item -ItemType Directory -Path $Folder -Force
    if (-not (Test-Windows)) { return }
    $Icacls = Join-Path -Path ([System.Environment]::SystemDirectory) -ChildPath 'icacls.exe'
    $Run = Invoke-Program $Icacls @($Folder, '/inheritance:r', '/grant:r',
        '*S-1-5-18:(OI)(CI)F', '*S-1-5-32-544:(OI)(CI)F', '*S-1-5-32-545:(OI)(CI)RX') @{}
    if ($Run.ExitCode -ne 0) {
        Write-Log ('the folder ' + $Folder + ' keeps the permissions it inherited: icacls ' +
            'answered ' + $Run.ExitCode + ': ' + ($Run.Output + $Run.Errors).Trim())
    }
}

function Test-Administrator {
    $Identity = [System.Security.Principal.WindowsIdentity]::GetCurrent()
    $Principal = New-Object -TypeName System.Security.Principal.WindowsPrincipal -ArgumentList $Identity
    $Principal.IsInRole([System.Security.Principal.WindowsBuiltInRole]::Administrator)
}

# The newest hov-VERSION-x64.msi of a folder, or nothing.
function Find-Installer([string]$Folder) {
    $Newest = $null
    $NewestVersion = $null
    foreach ($File in Get-ChildItem -LiteralPath $Folder -Filter 'hov-*-x64.msi' -File) {
        if ($File.Name -notmatch '^hov-(\d+(\.\d+){1,3})-x64\.msi$') { continue }
        $Version = [System.Version]::Parse($Matches[1])
        if ($null -eq $Newest -or $Version -gt $NewestVersion) {
            $Newest = $File.FullName
            $NewestVersion = $Version
        }
    }
    $Newest
}

# Installs hov silently from its MSI; returns nothing when it is in place, or why it is not.
function Install-Hov([string]$Installer, [string]$InstallLog) {
    if (-not $Installer) {
        return 'no installer was given (-MsiPath) and none (hov-VERSION-x64.msi) is beside ' +
            'the script in ' + $PSScriptRoot
    }
    if (-not (Test-Path -LiteralPath $Installer -PathType Leaf)) {
        return 'the installer ' + $Installer + ' is not there'
    }
    $Busy = [System.Diagnostics.Stopwatch]::StartNew()
    $Tries = 0
    while ($true) {
        $Tries++
        Write-Log ('installing ' + $Installer + ' (its log: ' + $InstallLog + ')')
        $Run = Invoke-Program $Msiexec @('/i', $Installer, '/qn', '/norestart', '/l*v',
            $InstallLog) @{}
        if ($Run.ExitCode -eq 0) {
            Write-Log 'installed'
            break
        }
        if ($Run.ExitCode -eq 3010) {
            Write-Log 'installed; the installer asks for a restart (3010), which is left to you'
            break
        }
        if ($Run.ExitCode -ne 1618) {
            return 'the installer failed with ' + $Run.ExitCode + ' (see ' + $InstallLog + ')'
        }
        if ($Busy.Elapsed.TotalSeconds + $InstallBusyInterval -gt $InstallBusyTimeout) {
            return 'another installation was still in progress (1618) after ' + $Tries +
                ' tries in ' + [int]$Busy.Elapsed.TotalSeconds + ' s'
        }
        Write-Log ('another installation is in progress (1618): trying again in ' +
            $InstallBusyInterval + ' s')
        Start-Sleep -Seconds $InstallBusyInterval
    }
    if (-not (Test-Path -LiteralPath $HovPath -PathType Leaf)) {
        return 'the installer succeeded, but ' + $HovPath + ' is not there'
    }
}

# The exit code of a failed registration, from the time-stamped line hov ends with (its trace
# lines, with HOV_DEBUG, start with "hov: ").
function Get-FailureCode([string]$Errors) {
    foreach ($Line in $Errors -split "`r?`n") {
        if ($Line -notmatch '^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} (.*)$') { continue }
        $Cause = $Matches[1]
        if ($Cause -match '^Response failed with status code: (\d+)') {
            if ($Matches[1] -eq '429' -or $Matches[1] -eq '503') { return $ExitUnreachable }
            return $ExitRefused
        }
        if ($Cause -match '^Post ".*": no answer within HOV_MAX_TIME \(') { return $ExitTimeLimit }
        if ($Cause -match '^Post ".*": (dial|proxyconnect) tcp') { return $ExitUnreachable }
        return $ExitHovFailed
    }
    $ExitHovFailed
}

# Writes the marker whole or not at all: a run stopped half-way leaves no marker.
function Write-Marker([string]$Marker, [string]$Replies) {
    $Partial = $Marker + '.partial'
    [System.IO.File]::WriteAllText($Partial, $Replies, $Utf8)
    [System.IO.File]::Move($Partial, $Marker)
}

function Invoke-Registration {
    if (-not $DataRoot) { $script:DataRoot = $env:ProgramData }
    if (-not $DataRoot) { throw 'ProgramData is not set: give the folder with -DataRoot' }
    $State = Join-Path -Path $DataRoot -ChildPath 'hov'
    $Marker = Join-Path -Path $State -ChildPath 'registered'
    $Log = Join-Path -Path $State -ChildPath 'register.log'
    if (Test-Path -LiteralPath $State -PathType Container) { $script:LogFile = $Log }

    if (Test-Path -LiteralPath $Marker) {
        Write-Log ('registered already (' + $Marker + '); remove that file to register again')
        return $ExitRegistered
    }
    if ((Test-Windows) -and -not (Test-Administrator)) {
        Write-Log 'not registered: run this script as an administrator or as SYSTEM'
        return $ExitNotAdministrator
    }
    Initialize-StateFolder $State
    if ((Test-Path -LiteralPath $Log) -and (Get-Item -LiteralPath $Log).Length -gt $LogLimitBytes) {
        Move-Item -LiteralPath $Log -Destination ($Log + '.old') -Force
    }
    $script:LogFile = $Log

    if (-not $HovPath) {
        # A 32-bit PowerShell host sees the 32-bit folder as ProgramFiles; hov is a 64-bit program.
        $ProgramFiles = $env:ProgramW6432
        if (-not $ProgramFiles) { $ProgramFiles = $env:ProgramFiles }
        $script:HovPath = Join-Path -Path $ProgramFiles -ChildPath 'hov\hov.exe'
    }
    $Installed = ''
    if (-not (Test-Path -LiteralPath $HovPath -PathType Leaf)) {
        Write-Log ('hov is not installed (' + $HovPath + ')')
        if (-not $Msiexec) {
            $script:Msiexec = Join-Path -Path ([System.Environment]::SystemDirectory) -ChildPath 'msiexec.exe'
        }
        $Installer = $MsiPath
        if (-not $Installer) { $Installer = Find-Installer $PSScriptRoot }
        $Failure = Install-Hov $Installer (Join-Path -Path $State -ChildPath 'install.log')
        if ($Failure) {
            Write-Outcome $ExitInstallFailed ('hov was not installed: ' + $Failure)
            return $ExitInstallFailed
        }
        $Installed = ' (hov installed from ' + $Installer + ')'
    }

    $Name = $HostName
    if (-not $Name) { $Name = [System.Net.Dns]::GetHostName() }
    $Frequency = [string](Get-BackupMinute $Name) + ' ' + $BackupHour + ' * * *'
    Write-Log ('registering ' + $Name + ' with ' + $Controller + ': ' + $Tool + ', ' + $Copies +
        ' copies, "' + $Frequency + '"')
    $Settings = @{
        HOV_RETRY_MAX_TIME = $RetryMaxTime
        HOV_MAX_TIME = $MaxTime
        HOV_DEBUG = ''
    }
    if ($DebugLevel -ne '0') { $Settings.HOV_DEBUG = $DebugLevel }
    $Run = Invoke-Program $HovPath @('instance', 'register', ('--hostname=' + $Name),
        ('--controller=' + $Controller), ('--tool=' + $Tool), ('--copies=' + $Copies),
        ('--freq=' + $Frequency)) $Settings
    foreach ($Line in $Run.Errors.TrimEnd() -split "`r?`n") {
        if ($Line) { Write-Log ('  ' + $Line) }
    }
    if ($Run.ExitCode -ne 0) {
        $Code = Get-FailureCode $Run.Errors
        Write-Outcome $Code ('not registered (hov ended with ' + $Run.ExitCode + ', exit code ' +
            $Code + ')' + $Installed + ': ' + $Run.Errors.Trim())
        return $Code
    }
    try {
        Write-Marker $Marker $Run.Output
    } catch {
        Write-Outcome $ExitNoMarker ('registered ' + $Name + $Installed + ', but the marker ' +
            $Marker + ' could not be written (' + $_.Exception.Message + '): the next run ' +
            'registers again. The controller answered: ' + $Run.Output.Trim())
        return $ExitNoMarker
    }
    Write-Outcome $ExitRegistered ('registered ' + $Name + $Installed + '. The controller ' +
        'answered: ' + $Run.Output.Trim())
    $ExitRegistered
}

try {
    # One exit code: a function that let other output through would fail here, not exit with it.
    $Code = [int](Invoke-Registration)
} catch {
    $Code = $ExitFault
    Write-Outcome $Code ('the script failed: ' + $_.Exception.Message + ' (' +
        $_.InvocationInfo.PositionMessage + ')')
}
exit $Code
