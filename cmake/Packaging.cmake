# The installable package: a Debian package on Linux (cpack -G DEB, or the "package" target), an
# archive of the same files elsewhere. Its Depends line comes from the programs' shared libraries.
# Its copyright and changelog (Debian's format, as lintian wants them) come from packaging/.

set(CPACK_PACKAGE_NAME tovrel)
set(CPACK_PACKAGE_VENDOR "Tovrel developers")
set(CPACK_PACKAGE_CONTACT "Tovrel developers <tovrel@example.org>")  # The project has no address of its own.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive 3-D test bed for learning modelling transformations")
set(CPACK_PACKAGE_DESCRIPTION
    "Tovrel opens one window and draws one numbered scene with the
fixed-function OpenGL pipeline through GLUT: a cube on the ground, a
pillar, spinning and tilted pillars, an arm on a base, and an
articulated figure that walks. Each scene adds one modelling
transformation to the last, and open slots take scenes of your own.
tovrel-snap renders any frame of any scene to a PNG file, or a run of
frames to an animated GIF, without a display. tovrel-grade grades a
class's scenes against a reference, each built and run in a sandbox.")
set(CPACK_STRIP_FILES ON)

set(tovrel_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovrel)  # Named after the package.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${tovrel_doc_dir})
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in packaging/changelog @ONLY)
if(TOVREL_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                     COMMAND ${TOVREL_GZIP} -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
                     DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog VERBATIM)
  add_custom_target(tovrel_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${tovrel_doc_dir})
else()
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog DESTINATION ${tovrel_doc_dir})
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tovrel_<version>_<architecture>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from dpkg-shlibdeps (Debian package dpkg-dev).
  # tovrel-snap starts a private X server when there is no display to use; tovrel-grade builds and
  # runs learners' scenes in a bubblewrap sandbox.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xvfb, bubblewrap")
else()
  set(CPACK_GENERATOR ZIP)
endif()

include(CPack)
