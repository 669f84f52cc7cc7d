# Where the Windows zip's and installer's files go (read by cmake/install_rules.cmake): all in
# one folder beside the program, with the completion scripts the table of shells gives Windows
# and the README that says how to load them from the profile; no manual page, and of the
# documents only that README (no manuals, no examples).
set(program_destination .)
set(manual_destination "")
set(completion_column WINDOWS)
set(licence_destination .)
set(documents ${top}/packaging/windows/README.txt)
set(linked_documents "")
set(linked_manuals "")
set(examples_destination "")
set(documents_destination .)
