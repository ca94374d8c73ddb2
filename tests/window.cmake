# The real game in a real window (skipped without an X display).
if(VANDREL_WITH_SDL)
  add_test(NAME window.menu_and_play COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_test.sh $<TARGET_FILE:vandrel>)
  set_tests_properties(window.menu_and_play PROPERTIES LABELS window SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
