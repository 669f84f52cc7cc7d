# cmake -DDIST=folder -P checksums.cmake: SHA256SUMS over every other file of the folder, in
# name order, in the form `sha256sum -c` reads. The folders beside them (the package managers'
# manifests) are not downloads: they name the files' hashes themselves.
file(GLOB files LIST_DIRECTORIES false RELATIVE ${DIST} ${DIST}/*)
list(REMOVE_ITEM files SHA256SUMS SHA256SUMS.asc)
list(SORT files)
set(text "")
foreach(file ${files})
  file(SHA256 ${DIST}/${file} digest)
  string(APPEND text "${digest}  ${file}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${text}")
