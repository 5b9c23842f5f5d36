# Installation (cmake --install), the Debian package (cpack -G DEB) and the
# DOS distribution archive (target dos_zip).
#
#   <prefix>/bin/zem                    the native programs
#   <prefix>/share/zem/                 ZEM.CFG, ZEM.DIC, syshelp.Hlp, HANDBUCH.TXT
#   <prefix>/share/man/man1/            one page per program
#   <prefix>/share/doc/zem/copyright    origin and licence of the dictionary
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
    COMMAND dictconv ${ZEM_TRANS_DE_EN} ${ZEM_INSTALLED_DICTIONARY}
    DEPENDS dictconv ${ZEM_TRANS_DE_EN}
    COMMENT "Converting ${ZEM_TRANS_DE_EN} into the installed dictionary"
    VERBATIM)
  message(STATUS "Installed dictionary: converted ${ZEM_TRANS_DE_EN}")
else()
  set(ZEM_INSTALLED_DICTIONARY ${CMAKE_SOURCE_DIR}/data/ZEM.DIC)
  message(STATUS "Installed dictionary: the sample data/ZEM.DIC (no ${ZEM_TRANS_DE_EN})")
endif()
add_custom_target(dictionary ALL DEPENDS ${ZEM_INSTALLED_DICTIONARY})

# Man pages: man/*.1 with the version filled in.
file(GLOB ZEM_MAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(ZEM_MAN_PAGES)
foreach(page ${ZEM_MAN_SOURCES})
  get_filename_component(name ${page} NAME)
  configure_file(${page} ${ZEM_DIST_DIR}/man/${name} @ONLY)
  list(APPEND ZEM_MAN_PAGES ${ZEM_DIST_DIR}/man/${name})
endforeach()

foreach(program zem zemtsr dictconv)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/ZEM.CFG ${CMAKE_SOURCE_DIR}/data/syshelp.Hlp
  ${CMAKE_SOURCE_DIR}/data/HANDBUCH.TXT ${ZEM_INSTALLED_DICTIONARY}
  DESTINATION share/zem)
install(FILES ${ZEM_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION share/doc/zem)

# ---- Debian package: cpack -G DEB in the build folder --------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zem)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZEM")
set(CPACK_PACKAGE_CONTACT "ZEM maintainers <zem@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German-English dictionary look-up for the terminal")
set(CPACK_PACKAGE_DESCRIPTION "ZEM looks words up in a German-English dictionary: \
as a one-shot command (zem WORD) or on a full text screen in the manner of the DOS program. \
The package carries the converted trans-de-en word list.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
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
