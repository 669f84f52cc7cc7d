# Authenticode signatures of hov.exe and of the installer, made with osslsigncode when the release
# has a code-signing certificate. The settings come from the environment, so that nothing of them
# is written into a build folder (files by absolute names):
#   HOV_AUTHENTICODE_CERT           PEM file: the signing certificate, then its chain
#   HOV_AUTHENTICODE_KEY            PEM file: the certificate's private key
#   HOV_AUTHENTICODE_PASSWORD_FILE  file whose first line is the key's password, if it is encrypted
#                                   (osslsigncode reads it: the password is on no command line)
#   HOV_AUTHENTICODE_TIMESTAMP_URL  a timestamp server (RFC 3161) to countersign, if any
# The signing time is the release time (SOURCE_DATE_EPOCH): with an RSA key the same files signed
# twice are the same bytes. A timestamp server's countersignature carries its own time.

# hov_authenticode_settings(SIGNED): SIGNED is true when a certificate and key are set, false when
# neither is; one without the other is an error.
function(hov_authenticode_settings signed)
  set(cert "$ENV{HOV_AUTHENTICODE_CERT}")
  set(key "$ENV{HOV_AUTHENTICODE_KEY}")
  if(cert STREQUAL "" AND key STREQUAL "")
    set(${signed} FALSE PARENT_SCOPE)
    return()
  endif()
  if(cert STREQUAL "" OR key STREQUAL "")
    message(FATAL_ERROR "set both HOV_AUTHENTICODE_CERT and HOV_AUTHENTICODE_KEY, or neither")
  endif()
  # The packaging runs in folders of its own: a relative name would be read there.
  foreach(file "${cert}" "${key}" "$ENV{HOV_AUTHENTICODE_PASSWORD_FILE}")
    if(NOT file STREQUAL "" AND (NOT IS_ABSOLUTE "${file}" OR NOT EXISTS "${file}"))
      message(FATAL_ERROR "Authenticode signing: ${file} is not the absolute name of a file")
    endif()
  endforeach()
  set(${signed} TRUE PARENT_SCOPE)
endfunction()

# hov_append_argument(LIST OPTION VALUE): appends the option and its value to the command LIST,
# the value as one argument whatever it holds.
function(hov_append_argument list option value)
  string(REPLACE ";" "\\;" value "${value}")
  list(APPEND ${list} ${option} "${value}")
  set(${list} "${${list}}" PARENT_SCOPE)
endfunction()

# hov_authenticode_sign(FILE DESCRIPTION URL EPOCH): signs the program or installer FILE in place
# (SHA-256), naming it DESCRIPTION with the link URL, at the time EPOCH; does nothing when no
# certificate is set.
function(hov_authenticode_sign file description url epoch)
  hov_authenticode_settings(signed)
  if(NOT signed)
    return()
  endif()
  find_program(osslsigncode osslsigncode)
  if(NOT osslsigncode)
    message(FATAL_ERROR "osslsigncode is missing (scripts/deps.sh release installs it)")
  endif()
  # The command is a list, and a list splits its items at ";": each value is escaped to stay one
  # argument (a key in a folder named "keys;2026" is one file, not two words).
  set(arguments sign)
  hov_append_argument(arguments -certs "$ENV{HOV_AUTHENTICODE_CERT}")
  hov_append_argument(arguments -key "$ENV{HOV_AUTHENTICODE_KEY}")
  hov_append_argument(arguments -h sha256)
  hov_append_argument(arguments -n "${description}")
  hov_append_argument(arguments -i "${url}")
  hov_append_argument(arguments -time "${epoch}")
  if(NOT "$ENV{HOV_AUTHENTICODE_PASSWORD_FILE}" STREQUAL "")
    hov_append_argument(arguments -readpass "$ENV{HOV_AUTHENTICODE_PASSWORD_FILE}")
  endif()
  if(NOT "$ENV{HOV_AUTHENTICODE_TIMESTAMP_URL}" STREQUAL "")
    hov_append_argument(arguments -ts "$ENV{HOV_AUTHENTICODE_TIMESTAMP_URL}")
  endif()
  hov_append_argument(arguments -in "${file}")
  hov_append_argument(arguments -out "${file}.signed")
  file(REMOVE ${file}.signed)
  execute_process(COMMAND ${osslsigncode} ${arguments}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    file(REMOVE ${file}.signed)
    message(FATAL_ERROR "osslsigncode could not sign ${file}:\n${output}")
  endif()
  file(RENAME ${file}.signed ${file})
endfunction()
