# Where the Debian package's files differ from the tree's (read by cmake/install_rules.cmake):
# Debian's zsh reads vendor-completions; the licence and the changelog go in as Debian asks of
# them, as copyright and changelog.Debian.gz (settings.cmake).
set(zsh_destination share/zsh/vendor-completions)
set(licence_destination "")
set(documents_destination "")
