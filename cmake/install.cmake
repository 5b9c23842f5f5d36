# Installation (cmake --install), the Debian package (cpack -G DEB) and the
# DOS distribution archive (target dos_zip).
#
#   <prefix>/bin/zem                    the native programs
#   <prefix>/share/zem/                 ZEM.CFG, ZEM.DIC, syshelp.Hlp, HANDBUCH.TXT,
#                                       zem-headwords (the completions' word list)
#   <prefix>/share/man/man1/            one page per program (gzip -9n)
#   <prefix>/share/doc/zem/             copyright (origin and licence of the
#                                       dictionary), changelog.gz
#   <prefix>/share/bash-completion/completions/zem, zemtsr
#   <prefix>/share/zsh/vendor-completions/_zem, _zemtsr
#   <prefix>/share/fish/vendor_completions.d/zem.fish, zemtsr.fish
#
# The installed ZEM.DIC is the converted trans-de-en list when that list is
# present at build time (Debian package trans-de-en), otherwise the sample.

set(ZEM_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${ZEM_DIST_DIR})

set(ZEM_TRANS_DE_EN /usr/share/trans/de-en CACHE FILEPATH
  "trans-de-en word list converted into the installed dictionary (the sample when missing)")
if(EXISTS ${ZEM_TRANS_DE_EN})
  set(ZEM_INSTALLED_DICTIONARY ${ZEM_DIST_DIR}/ZEM.DIC)
  add_custom_command(OUTPUT ${ZEM_INSTALLED_DICTIONARY}
    COMMAND ${CMAKE_COMMAND}
      "-DCOMMAND=$<TARGET_FILE:dictconv>;${ZEM_TRANS_DE_EN};${ZEM_INSTALLED_DICTIONARY}"
      -P ${CMAKE_SOURCE_DIR}/cmake/quiet_run.cmake
    DEPENDS dictconv ${ZEM_TRANS_DE_EN}
    COMMENT "Converting ${ZEM_TRANS_DE_EN} into the installed dictionary"
    VERBATIM)
  message(STATUS "Installed dictionary: converted ${ZEM_TRANS_DE_EN}")
else()
  set(ZEM_INSTALLED_DICTIONARY ${CMAKE_SOURCE_DIR}/data/ZEM.DIC)
  message(STATUS "Installed dictionary: the sample data/ZEM.DIC (no ${ZEM_TRANS_DE_EN})")
endif()
add_custom_target(dictionary ALL DEPENDS ${ZEM_INSTALLED_DICTIONARY})

# The package's maintainer: the Maintainer field and the changelog's
# signature. Taken, when not given, from DEBFULLNAME and DEBEMAIL (as the
# Debian tools do), else from git's user, else from the author of the
# source tree's last commit.
if(NOT ZEM_MAINTAINER)
  set(maintainer "")
  if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    find_package(Git QUIET)
    # safe.directory: a checkout owned by another user (a CI mount) is read
    # all the same.
    set(git ${GIT_EXECUTABLE} -c safe.directory=${CMAKE_SOURCE_DIR})
    if(GIT_FOUND)
      execute_process(COMMAND ${git} config user.name
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE name
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${git} config user.email
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE email
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(name AND email)
        set(maintainer "${name} <${email}>")
      else()
        execute_process(COMMAND ${git} log -1 "--format=%an <%ae>"
          WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE maintainer
          OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      endif()
    endif()
  endif()
  set(ZEM_MAINTAINER "${maintainer}" CACHE STRING
    "Maintainer of the Debian package: \"Name <address>\"" FORCE)
endif()
if(NOT ZEM_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(STATUS "Debian package: ZEM_MAINTAINER \"${ZEM_MAINTAINER}\" is no "
    "\"Name <address>\"; cpack -G DEB needs one (-DZEM_MAINTAINER=...)")
endif()

# Man pages: man/*.1 with the version filled in, compressed as Debian
# installs them (gzip -9n: no name, no time stamp).
find_program(ZEM_GZIP gzip REQUIRED)
file(GLOB ZEM_MAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(ZEM_MAN_PAGES)
foreach(page ${ZEM_MAN_SOURCES})
  get_filename_component(name ${page} NAME)
  configure_file(${page} ${ZEM_DIST_DIR}/man/${name} @ONLY)
  list(APPEND ZEM_MAN_PAGES ${ZEM_DIST_DIR}/man/${name}.gz)
endforeach()
# The changelog of this native package, signed by the maintainer.
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${ZEM_DIST_DIR}/changelog @ONLY)
set(ZEM_COMPRESSED ${ZEM_MAN_PAGES} ${ZEM_DIST_DIR}/changelog.gz)
foreach(gz ${ZEM_COMPRESSED})
  string(REGEX REPLACE "\\.gz$" "" plain ${gz})
  add_custom_command(OUTPUT ${gz}
    COMMAND ${ZEM_GZIP} -9nfk ${plain}
    DEPENDS ${plain} VERBATIM)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${ZEM_COMPRESSED})

# Each program with its shell completion, in the folders the shells' own
# packages read (bash-completion loads completions/<command> on first use);
# dictconv, which refreshes the dictionary from a newer trans-de-en, without.
set(ZEM_COMPLETION ${CMAKE_SOURCE_DIR}/dist/completion)
foreach(program zem zemtsr dictconv)
  if(TARGET ${program})
    # Full RELRO, as Debian's hardening builds link.
    target_link_options(${program} PRIVATE -Wl,-z,relro -Wl,-z,now)
    install(TARGETS ${program} RUNTIME DESTINATION bin)
    # Stripped (--strip, and so the package) also without the compilers'
    # .comment notes, as Debian's own packages are.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
    if(NOT program STREQUAL "dictconv")
      install(FILES ${ZEM_COMPLETION}/zem.bash
        DESTINATION share/bash-completion/completions RENAME ${program})
      install(FILES ${ZEM_COMPLETION}/_${program} DESTINATION share/zsh/vendor-completions)
      install(FILES ${ZEM_COMPLETION}/${program}.fish
        DESTINATION share/fish/vendor_completions.d)
    endif()
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/ZEM.CFG ${CMAKE_SOURCE_DIR}/data/syshelp.Hlp
  ${CMAKE_SOURCE_DIR}/data/HANDBUCH.TXT ${ZEM_INSTALLED_DICTIONARY}
  DESTINATION share/zem)
install(FILES ${ZEM_COMPLETION}/zem-headwords DESTINATION share/zem)
install(FILES ${ZEM_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${ZEM_DIST_DIR}/changelog.gz
  DESTINATION share/doc/zem)
install(FILES ${CMAKE_SOURCE_DIR}/dist/lintian-overrides
  DESTINATION share/lintian/overrides RENAME zem)

# ---- Debian package: cpack -G DEB in the build folder --------------------
if(EXISTS ${ZEM_TRANS_DE_EN})
  set(ZEM_PACKAGE_DICTIONARY_TEXT "The dictionary is the German-English word list of the Ding project,
converted from Debian's trans-de-en.")
else()
  set(ZEM_PACKAGE_DICTIONARY_TEXT "The dictionary is a small sample of about 500 entries.")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zem)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZEM")
set(CPACK_PACKAGE_CONTACT "${ZEM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German-English dictionary look-up for the terminal")
# The extended description: lines of at most 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ZEM looks words up in a German-English dictionary of one entry a line.
zem WORD prints the matching entries to standard output, best first, for use
in the shell and in pipes; zem alone opens a full text screen in the manner
of the DOS program, with a search field, match modes and a hit file.
zemtsr runs any terminal program and pops the look-up up over it on a hot
key, giving the program its screen back untouched.
.
${ZEM_PACKAGE_DICTIONARY_TEXT}
Shell completion for bash, zsh and fish comes with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees only what the programs link; libtinfo, for the
# terminal's description, is loaded when a screen starts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtinfo6")
set(CPACK_STRIP_FILES ON)
include(CPack)

# ---- DOS distribution archive in the FreeDOS package layout --------------
#   APPINFO/ZEM.LSM
#   BIN/ZEM.COM, BIN/ZEMTSR.COM and beside them the files the programs look
#        for in the current directory: ZEM.CFG, ZEM.DIC, SYSHELP.HLP
#   DOC/ZEM/HANDBUCH.TXT, DOC/ZEM/COPYING.TXT
if(ZEM_BUILD_DOS)
  string(TIMESTAMP ZEM_LSM_DATE "%Y-%m-%d" UTC)
  configure_file(${CMAKE_SOURCE_DIR}/dist/ZEM.LSM.in ${ZEM_DIST_DIR}/ZEM.LSM.lf @ONLY)
  set(ZEM_DOS_ZIP ${CMAKE_BINARY_DIR}/zem-${PROJECT_VERSION}-dos.zip)
  # The programs are outputs of the target dos; the script itself sees
  # whether the archive is older than any of its files.
  add_custom_target(dos_zip ALL
    COMMAND ${CMAKE_COMMAND} -DOUT=${ZEM_DOS_ZIP} -DSTAGE=${ZEM_DIST_DIR}/dos
      -DDOS_DIR=${CMAKE_BINARY_DIR}/dos -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DDICTIONARY=${ZEM_INSTALLED_DICTIONARY} -DLSM=${ZEM_DIST_DIR}/ZEM.LSM.lf
      -P ${CMAKE_SOURCE_DIR}/cmake/dos_zip.cmake
    DEPENDS ${ZEM_INSTALLED_DICTIONARY} ${ZEM_DIST_DIR}/ZEM.LSM.lf
    BYPRODUCTS ${ZEM_DOS_ZIP}
    COMMENT "DOS archive ${ZEM_DOS_ZIP}"
    VERBATIM)
  add_dependencies(dos_zip dos dictionary)
endif()
