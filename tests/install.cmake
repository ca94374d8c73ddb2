# The installed game and the Debian package, started from elsewhere; the icons are what their
# script draws.
if(VANDREL_WITH_SDL)
  foreach(case prefix data_dir deb)
    add_test(NAME install.${case} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${CMAKE_BINARY_DIR} ${case})
    set_tests_properties(install.${case} PROPERTIES LABELS "install;sdl" RESOURCE_LOCK x_display
      SKIP_RETURN_CODE 77 TIMEOUT 90)
  endforeach()
endif()
add_test(NAME install.icons COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/make_icons.py --check ${CMAKE_SOURCE_DIR}/dist/icons)
set_tests_properties(install.icons PROPERTIES LABELS install)
