# The real game in a real window (skipped without an X display).
if(VANDREL_WITH_SDL)
  add_test(NAME window.menu_and_play COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_test.sh $<TARGET_FILE:vandrel>)
  # About 10 s on a quiet machine, 30 s on a loaded one: the timeout is for a hang, not for speed.
  set_tests_properties(window.menu_and_play PROPERTIES LABELS window RESOURCE_LOCK x_display
    SKIP_RETURN_CODE 77 TIMEOUT 180)
  add_test(NAME window.settings_and_pause COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/settings_window_test.sh $<TARGET_FILE:vandrel>)
  set_tests_properties(window.settings_and_pause PROPERTIES LABELS window RESOURCE_LOCK x_display
    SKIP_RETURN_CODE 77 TIMEOUT 180)
  add_test(NAME window.mix_capture COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/mix_capture.sh $<TARGET_FILE:vandrel>)
  set_tests_properties(window.mix_capture PROPERTIES LABELS window RESOURCE_LOCK x_display
    SKIP_RETURN_CODE 77 TIMEOUT 180)
  add_test(NAME window.pattern_gallery COMMAND sh -c "[ -n \"$DISPLAY\" ] || exit 77; exec $<TARGET_FILE:pattern_gallery> 79 --frames 60")
  set_tests_properties(window.pattern_gallery PROPERTIES LABELS window RESOURCE_LOCK x_display SKIP_RETURN_CODE 77 TIMEOUT 30
    ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()
if(VANDREL_WITH_SDL)
  add_test(NAME window.replays COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/replay_window_test.sh $<TARGET_FILE:vandrel>)
  set_tests_properties(window.replays PROPERTIES LABELS window RESOURCE_LOCK x_display SKIP_RETURN_CODE 77 TIMEOUT 90)
endif()
if(VANDREL_WITH_SDL)
  add_test(NAME window.practice COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/practice_window_test.sh $<TARGET_FILE:vandrel>)
  set_tests_properties(window.practice PROPERTIES LABELS window RESOURCE_LOCK x_display SKIP_RETURN_CODE 77 TIMEOUT 90)
endif()
