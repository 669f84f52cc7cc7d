# Where the Windows zip's and installer's files go (read by cmake/install_rules.cmake): all in
# one folder beside the program, with the PowerShell completion script and the README that says
# how to load it from the profile; the manual pages and the other shells' scripts stay out.
set(program_destination .)
set(manual_destination "")
set(bash_destination "")
set(fish_destination "")
set(zsh_destination "")
set(powershell_destination .)
set(licence_destination .)
set(documents ${top}/packaging/windows/README.txt)
set(documents_destination .)
