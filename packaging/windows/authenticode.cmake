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
  set(arguments sign -certs "$ENV{HOV_AUTHENTICODE_CERT}" -key "$ENV{HOV_AUTHENTICODE_KEY}"
                -h sha256 -n "${description}" -i "${url}" -time ${epoch})
  if(NOT "$ENV{HOV_AUTHENTICODE_PASSWORD_FILE}" STREQUAL "")
    list(APPEND arguments -readpass "$ENV{HOV_AUTHENTICODE_PASSWORD_FILE}")
  endif()
  if(NOT "$ENV{HOV_AUTHENTICODE_TIMESTAMP_URL}" STREQUAL "")
    list(APPEND arguments -ts "$ENV{HOV_AUTHENTICODE_TIMESTAMP_URL}")
  endif()
  file(REMOVE ${file}.signed)
  execute_process(COMMAND ${osslsigncode} ${arguments} -in ${file} -out ${file}.signed
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    file(REMOVE ${file}.signed)
    message(FATAL_ERROR "osslsigncode could not sign ${file}:\n${output}")
  endif()
  file(RENAME ${file}.signed ${file})
endfunction()
