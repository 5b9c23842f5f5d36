# Builds the DOS distribution archive (cmake -P, called by the target dos_zip).
#   OUT STAGE DOS_DIR SOURCE_DIR DICTIONARY LSM
# Text files get DOS line ends; names are upper case 8.3.
set(files
  "APPINFO/ZEM.LSM=${LSM}"
  "BIN/ZEM.COM=${DOS_DIR}/ZEM.COM"
  "BIN/ZEMTSR.COM=${DOS_DIR}/ZEMTSR.COM"
  "BIN/ZEM.CFG=${SOURCE_DIR}/data/ZEM.CFG"
  "BIN/ZEM.DIC=${DICTIONARY}"
  "BIN/SYSHELP.HLP=${SOURCE_DIR}/data/syshelp.Hlp"
  "DOC/ZEM/HANDBUCH.TXT=${SOURCE_DIR}/data/HANDBUCH.TXT"
  "DOC/ZEM/COPYING.TXT=${SOURCE_DIR}/dist/copyright")

set(stale FALSE)
if(NOT EXISTS ${OUT})
  set(stale TRUE)
endif()
foreach(entry ${files})
  string(REGEX REPLACE "=.*" "" name "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" src "${entry}")
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "dos_zip: missing ${src}")
  endif()
  if(${src} IS_NEWER_THAN ${OUT})
    set(stale TRUE)
  endif()
endforeach()
if(NOT stale)
  return()
endif()

file(REMOVE_RECURSE ${STAGE})
foreach(entry ${files})
  string(REGEX REPLACE "=.*" "" name "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" src "${entry}")
  get_filename_component(dir ${STAGE}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  if(name MATCHES "(ZEM.LSM|COPYING.TXT)$")
    # LF-only sources (the licence text, the LSM template) get CR LF.
    file(READ ${src} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${STAGE}/${name} "${text}")
  else()
    file(COPY_FILE ${src} ${STAGE}/${name})
  endif()
endforeach()
file(REMOVE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip APPINFO BIN DOC
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dos_zip: creating ${OUT} failed")
endif()
