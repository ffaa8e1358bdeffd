# Install rules and the Debian package.
#
# `make install` (cmake --install) puts the program, its plain manual page,
# its bash completion and the licence under the prefix. The Debian package
# wants the manual page gzipped, a copyright file (which holds the licence: a
# second licence file is a lintian warning) and a gzipped changelog, so those
# belong to a component of their own that only CPack asks for; a plain install
# leaves it out (EXCLUDE_FROM_ALL), and the package leaves out the plain
# manual page and LICENSE.
include(GNUInstallDirs)

# Directories made by the install get the usual modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

set(noimd_manual ${CMAKE_CURRENT_SOURCE_DIR}/doc/noimd.1)
set(noimd_manual_gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/noimd.1.gz)

install(TARGETS ${noimd_installed_target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${noimd_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
# The MIT terms ask for the notice in every copy.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/noimd COMPONENT licence)
# Where bash-completion looks for a command's completions (by its name).
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/noimd.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
  RENAME noimd COMPONENT program)

# gzip -n leaves out the name and time stamp, so the same page always gives
# the same bytes and the package is reproducible.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${noimd_manual_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${noimd_manual} ${CMAKE_CURRENT_BINARY_DIR}/packaging/noimd.1
  COMMAND ${GZIP_PROGRAM} -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/packaging/noimd.1
  DEPENDS ${noimd_manual}
  COMMENT "Compressing the manual page for the Debian package"
  VERBATIM)
# The Debian changelog, gzipped the same way.
set(noimd_changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${noimd_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
          ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  COMMAND ${GZIP_PROGRAM} -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog for the Debian package"
  VERBATIM)
add_custom_target(noimd_gzipped_docs ALL DEPENDS ${noimd_manual_gz} ${noimd_changelog_gz})

install(FILES ${noimd_manual_gz}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright ${noimd_changelog_gz}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/noimd COMPONENT debian EXCLUDE_FROM_ALL)

# Every time stamp in the package (archive members and the files in them) is
# SOURCE_DATE_EPOCH: the builder's own where it sets one, otherwise the time
# of the last commit of the source, so that two builds of one commit give the
# same bytes. CPack reads it from the environment; the project configuration
# file, which cpack runs each time, looks up the commit then (not at configure
# time, which a new commit does not repeat).
find_program(GIT_PROGRAM git)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/cpack_project.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/packaging/cpack_project.cmake)

# One package holding the program and the Debian extras, but not the plain
# manual page (the gzipped one takes its place).
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};program;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME noimd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The noimd developers")
# The project has no mail address of its own (it is reached through its
# issue tracker), and Debian's Maintainer field needs one: the default is a
# reserved address that cannot be delivered to (.invalid, RFC 2606). A packager
# gives their own.
set(NOIMD_PACKAGE_MAINTAINER "The noimd developers <noimd@example.invalid>"
    CACHE STRING "The Maintainer field of the Debian package: Name <address>")
set(CPACK_PACKAGE_CONTACT "${NOIMD_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "terminal calculator for receiver front ends: IMD, noise floor, Y-factor NF")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "noimd keeps three calculations side by side on one 80 x 30 text screen:
the third-order intercept points IP3i and IP3o from a two-tone
intermodulation measurement, the noise floor and rms noise voltage of a
receiver from its bandwidth and noise figure (or noise temperature), and
the noise figure of a setup and of its first stage from a Y-factor
(hot/cold) measurement. It also shows the receiver's dynamic range.

The seventeen values are kept in noimd.dat in the current directory.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The source tarball of `make package_source` (in the build directory): the
# source tree without its build directories, the git metadata and the values
# files that `make run` leaves in the root.
set(CPACK_SOURCE_GENERATOR TGZ)
# The root as a pattern: a path such as /src/c++/noimd matches only itself.
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" noimd_root_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
    "^${noimd_root_pattern}/build[^/]*/"
    "^${noimd_root_pattern}/\\.git"
    "^${noimd_root_pattern}/noimd\\.(dat|lineup)$")
include(CPack)
