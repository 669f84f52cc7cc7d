# Where the Debian package's files differ from the tree's (read by cmake/install_rules.cmake):
# the completion scripts where Debian's shells look (the table of shells' DEBIAN column); the
# licence and the changelog go in as Debian asks of them, as copyright and changelog.Debian.gz
# (settings.cmake).
set(completion_column DEBIAN)
set(licence_destination "")
set(documents_destination "")
