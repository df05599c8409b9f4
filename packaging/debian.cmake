# The Debian package, folian_<version>_<arch>.deb, as `make package` builds
# it (FOLIAN_PACKAGE=ON, with Debian's hardening flags from dpkg-buildflags):
# the stripped program, its manual page gzipped, lintian's overrides, and in
# share/doc/folian the copyright file (the Debian copyright format, from
# LICENSE) and changelog.gz (from CHANGELOG.md). The maintainer is the
# packager's, given as "Name <address>"; the project has none of its own.
# An address that lintian rejects as bogus (a host without a dot) is refused.
set(FOLIAN_MAINTAINER "" CACHE STRING "The package's maintainer, as \"Name <address>\"")
if(NOT FOLIAN_MAINTAINER MATCHES "^[^<>@ ][^<>@]* <[^<>@ ]+@[^<>@ .]+(\\.[^<>@ .]+)+>$")
  message(FATAL_ERROR "The Debian package needs a maintainer, given as \"Name <address>\" with a mail host "
                      "that has a domain (make package MAINTAINER=\"Name <address>\"), not \"${FOLIAN_MAINTAINER}\"")
endif()
# The manual page names the version in its title line; it must be this one.
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/folian.1 manTitle REGEX "^\\.TH ")
string(FIND "${manTitle}" "\"folian ${PROJECT_VERSION}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "doc/folian.1's title line, ${manTitle}, does not name folian ${PROJECT_VERSION}, "
                      "the version that CMakeLists.txt sets")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/folian.1)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(FOLIAN_GZIP gzip REQUIRED)

set(docs ${CMAKE_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${docs})
set(tool ${PROJECT_SOURCE_DIR}/packaging/debian_docs.py)
# gzip -9n: the best compression, and no name or time stamp in the header.
add_custom_command(OUTPUT ${docs}/changelog.gz
  COMMAND ${Python3_EXECUTABLE} ${tool} changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION}
          ${FOLIAN_MAINTAINER} ${docs}/changelog
  COMMAND ${FOLIAN_GZIP} -9nf ${docs}/changelog
  DEPENDS ${tool} ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  COMMENT "Debian changelog from CHANGELOG.md"
  VERBATIM)
add_custom_command(OUTPUT ${docs}/copyright
  COMMAND ${Python3_EXECUTABLE} ${tool} copyright ${PROJECT_SOURCE_DIR}/LICENSE ${docs}/copyright
  DEPENDS ${tool} ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Debian copyright file from LICENSE"
  VERBATIM)
add_custom_command(OUTPUT ${docs}/folian.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/folian.1 ${docs}/folian.1
  COMMAND ${FOLIAN_GZIP} -9nf ${docs}/folian.1
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/folian.1
  VERBATIM)
add_custom_target(debian_docs ALL DEPENDS ${docs}/changelog.gz ${docs}/copyright ${docs}/folian.1.gz)

# Stripped as Debian strips programs (dh_strip): the symbols and the
# compiler's .comment and .note sections go.
find_program(FOLIAN_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)
install(CODE "execute_process(COMMAND ${FOLIAN_STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:folian>\"
                COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${docs}/folian.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME folian)
install(FILES ${docs}/copyright ${docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/folian)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME folian)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a file-description list into 65-byte listing records")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "folian reads a file-description list, the FILES.BBS or DESCRIPT.ION kept
beside a collection of files in the old DOS conventions, and writes one
fixed-layout listing record of exactly 65 bytes for each of its lines: the
8.3 name in lower case, an optional tag and the description, blank-filled
and ended by CR LF, for the programs that expect that layout.

It is a filter for scripts: the records are all that goes to standard
output, and the exit status tells a whole listing (0) from a usage error
(1) and a failed read or write (2).")
set(CPACK_PACKAGE_CONTACT "${FOLIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FOLIAN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The same modes whatever the packager's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
