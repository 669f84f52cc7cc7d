# What a release of the program is made of besides the program: the manual pages and the
# completion scripts, the install rules, and the description of this build that the packaging
# (packaging/CMakeLists.txt) reads. Included by the top-level CMakeLists.txt.

# The time every release artifact carries, decided here alone (the packaging and the signing of
# the checksums read it from this build's release.cmake): SOURCE_DATE_EPOCH when the environment
# sets it, else the time of the last commit, found again at every configure so that it follows
# new commits.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch 0)
endif()
set(HOV_SOURCE_DATE_EPOCH ${epoch})

# The pages and the scripts are the same for every target: the host build writes them by running
# its own tools and program; a cross build's packages take them from the host build.
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  add_subdirectory(tools/manpages)

  # The completion scripts as the program writes them, under the names each shell looks for
  # (the table of shells).
  include(${PROJECT_SOURCE_DIR}/src/cli/completion/shells.cmake)
  hov_read_shells()
  set(HOV_COMPLETION_DIR ${PROJECT_BINARY_DIR}/share/completions)
  set(scripts)
  foreach(shell ${HOV_SHELLS})
    set(file ${HOV_SHELL_${shell}_FILE})
    add_custom_command(
      OUTPUT ${HOV_COMPLETION_DIR}/${shell}/${file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${HOV_COMPLETION_DIR}/${shell}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:hov> "-DARGUMENTS=completion;${shell}"
              -DOUTPUT=${HOV_COMPLETION_DIR}/${shell}/${file}
              -P ${PROJECT_SOURCE_DIR}/cmake/program_output.cmake
      DEPENDS hov ${PROJECT_SOURCE_DIR}/cmake/program_output.cmake
      COMMENT "Writing the ${shell} completion script"
      VERBATIM)
    list(APPEND scripts ${HOV_COMPLETION_DIR}/${shell}/${file})
  endforeach()
  add_custom_target(completion_scripts ALL DEPENDS ${scripts})

  include(${PROJECT_SOURCE_DIR}/cmake/install_rules.cmake)
  hov_install_rules(LAYOUT tree TARGET hov SHARE_DIR ${PROJECT_BINARY_DIR}/share)
endif()

# hov.exe carries a version resource (product, versions, company, file name, description), which
# Windows shows in the file's properties and publisher rules and inventory tools read.
if(WIN32)
  enable_language(RC)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${PROJECT_BINARY_DIR}/generated/hov.rc
                 @ONLY)
  target_sources(hov PRIVATE ${PROJECT_BINARY_DIR}/generated/hov.rc)
endif()

if(WIN32)
  set(system windows)
else()
  set(system linux)
endif()

# The libraries that went into the program, with the versions of their Debian packages, recorded
# beside it each time it is linked (packaging/components.cmake): what the bill of materials and
# Built-Using name. Builds that are never packaged (sanitizers, fuzzing) record nothing. A cross
# build's libraries come from its sysroot (cmake/toolchain-linux.cmake).
set(HOV_COMPONENTS_RECORD ${PROJECT_BINARY_DIR}/hov-components.cmake)
if(NOT HOV_SANITIZE)
  add_custom_command(TARGET hov POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSYSTEM=${system} -DCXX=${CMAKE_CXX_COMPILER}
            "-DSYSROOT=${HOV_SYSROOT}" "-DSYSROOT_LIBRARIES=${HOV_SYSROOT_LIBRARIES}"
            -DOUTPUT=${HOV_COMPONENTS_RECORD} -P ${PROJECT_SOURCE_DIR}/packaging/components.cmake
    COMMENT "Recording the libraries linked into hov"
    VERBATIM)
endif()

# This build as the packaging sees it: which program, for which system and processor, with which
# libraries in it, stripped by which tool.
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/release.cmake CONTENT
"# Written by cmake/release.cmake: this build as packaging/CMakeLists.txt reads it.
set(HOV_VERSION ${PROJECT_VERSION})
set(HOV_SYSTEM ${system})
set(HOV_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
set(HOV_PROGRAM $<TARGET_FILE:hov>)
set(HOV_COMPONENTS_RECORD ${HOV_COMPONENTS_RECORD})
set(HOV_STRIP ${CMAKE_STRIP})
set(HOV_SOURCE_DATE_EPOCH ${HOV_SOURCE_DATE_EPOCH})
")
