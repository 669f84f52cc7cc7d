# Where the RPM package's files differ from the tree's (read by cmake/install_rules.cmake): the
# RPM families keep licence texts apart from the rest of the documentation.
set(licence_destination share/licenses/hov)
