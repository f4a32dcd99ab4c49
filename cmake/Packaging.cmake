# What `cmake --install` puts where, and the Debian package that
# `cpack -G DEB` makes of the same files: the program, its manual page
# (gzipped), and under share/doc/quendral the copyright file in the
# machine-readable form Debian asks for and the changelog (gzipped).
include(GNUInstallDirs)
find_program(QUENDRAL_GZIP gzip REQUIRED)

set(quendral_doc_build ${CMAKE_CURRENT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${quendral_doc_build})

# The copyright file is made from LICENSE, so that the licence text lives in
# one place: its copyright line, then its text as a field's continuation
# lines (each indented by one blank, an empty line written as " .").
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
set(licence_holder "")
set(licence_body "")
set(licence_started OFF)
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(licence_holder ${CMAKE_MATCH_1})
    set(licence_started ON)
  elseif(licence_started)
    if(line STREQUAL "")
      string(APPEND licence_body " .\n")
    else()
      string(APPEND licence_body " ${line}\n")
    endif()
  endif()
endforeach()
if(licence_holder STREQUAL "")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER'")
endif()
string(REGEX REPLACE "^ \\.\n" "" licence_body "${licence_body}")
file(WRITE ${quendral_doc_build}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: QUENDRAL\n"
  "\n"
  "Files: *\n"
  "Copyright: ${licence_holder}\n"
  "License: Expat\n"
  "${licence_body}")

# Gzipped without a name or time stamp (-n), so that the same sources give
# the same bytes.
function(quendral_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND ${QUENDRAL_GZIP} -9n -c ${source} > ${target}
    DEPENDS ${source}
    VERBATIM)
endfunction()
quendral_gzip(${PROJECT_SOURCE_DIR}/docs/quendral.1 ${quendral_doc_build}/quendral.1.gz)
quendral_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${quendral_doc_build}/changelog.gz)
add_custom_target(quendral_docs ALL
  DEPENDS ${quendral_doc_build}/quendral.1.gz ${quendral_doc_build}/changelog.gz)

install(TARGETS quendral RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${quendral_doc_build}/quendral.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${quendral_doc_build}/copyright ${quendral_doc_build}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME quendral)
set(CPACK_PACKAGE_CONTACT "QUENDRAL maintainers <maintainers@quendral.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compares a bulletin board's file list with your own")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
QUENDRAL takes a bulletin board's list of all its files and your own list
of files in the same layout, one file per line with the file name first,
and writes to QUENDRAL.TXT the lines of your list whose file the board
lacks. Files are matched by name without extension, so FOO.ZIP on your
side matches FOO.ARC on the board; the report is sorted by name.
.
It is a full-screen program for an 80x25 (or 80x24) text terminal. The two
names can also be given on the command line, and when standard input or
output is not a terminal it draws nothing, so that scripts can run it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
