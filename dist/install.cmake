# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it.
set(VANDREL_RELEASE_DATE 2026-12-13)
set(VANDREL_DIST ${CMAKE_CURRENT_LIST_DIR})
set(VANDREL_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
file(RELATIVE_PATH VANDREL_DATA_FROM_PREFIX "${CMAKE_INSTALL_PREFIX}" "${VANDREL_DATA_FULL}")
configure_file(${VANDREL_DIST}/vandrel.desktop.in ${VANDREL_DIST_OUT}/${VANDREL_APP_ID}.desktop @ONLY)
configure_file(${VANDREL_DIST}/vandrel.metainfo.xml.in ${VANDREL_DIST_OUT}/${VANDREL_APP_ID}.metainfo.xml @ONLY)
configure_file(${VANDREL_DIST}/vandrel.6.in ${VANDREL_DIST_OUT}/vandrel.6 @ONLY)
# Debian keeps a package's changelog compressed in its documentation folder.
configure_file(${VANDREL_DIST}/changelog.in ${VANDREL_DIST_OUT}/changelog @ONLY)
file(ARCHIVE_CREATE OUTPUT ${VANDREL_DIST_OUT}/changelog.gz PATHS ${VANDREL_DIST_OUT}/changelog FORMAT raw
     COMPRESSION GZip)

# Installing (and so cpack) builds the game alone, not the tests, bench and tools of `all`.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target vandrel
                              RESULT_VARIABLE built)
              if(NOT built EQUAL 0)
                message(FATAL_ERROR \"the game did not build\")
              endif()")

install(TARGETS vandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/sound DESTINATION ${CMAKE_INSTALL_DATADIR}/vandrel)
install(FILES ${VANDREL_DIST_OUT}/${VANDREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VANDREL_DIST_OUT}/${VANDREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VANDREL_DIST_OUT}/vandrel.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${VANDREL_DIST}/copyright ${VANDREL_DIST_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vandrel)
install(FILES ${VANDREL_DIST}/vandrel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${VANDREL_APP_ID}.xml)
foreach(size 16 32 48 64 128 256)
  install(FILES ${VANDREL_DIST}/icons/vandrel-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VANDREL_APP_ID}.png)
endforeach()
install(FILES ${VANDREL_DIST}/icons/vandrel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${VANDREL_APP_ID}.svg)

# The package: vandrel_<version>_<arch>.deb, installing under /usr.
set(CPACK_PACKAGE_NAME vandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vandrel developers")
set(CPACK_PACKAGE_CONTACT "The Vandrel developers <vandrel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "vertical bullet-hell shoot-'em-up in ten stages")
set(CPACK_PACKAGE_DESCRIPTION "Steer a ship through a narrow field, fire straight up and survive ten scripted
stages of enemy waves and bullet patterns. A stage-select menu plays the highlighted stage as a
demonstration; the best score of every stage is kept; every session is recorded as a replay.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/vandrel/vandrel)
# dpkg-shlibdeps names the libraries the executable links (SDL2, libpng, the C++ runtime);
# SDL_mixer is opened at run time, so its package is named here. The text's glyphs are built in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0")
set(CPACK_STRIP_FILES ON)
include(CPack)
