# Faults from outside: the game killed mid-play, saves that fail, and a machine without sound,
# fonts or a display.
if(NOT VANDREL_SANITIZE)
  # Sixty SIGKILLs, most of them close to a record being saved (about 15 s).
  add_test(NAME faults.kill COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/kill_test.py $<TARGET_FILE:vandrel> --kills 60)
  set_tests_properties(faults.kill PROPERTIES LABELS faults)
endif()

foreach(case full_disk damaged_full_disk read_only_dir)
  add_test(NAME faults.save.${case} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/save_faults.sh $<TARGET_FILE:vandrel> ${case})
  set_tests_properties(faults.save.${case} PROPERTIES LABELS faults SKIP_RETURN_CODE 77)
endforeach()

if(VANDREL_WITH_SDL)
  foreach(case sound_files no_sound_dir no_audio_device audio_device_fails no_font no_display)
    add_test(NAME faults.window.${case}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_faults.sh $<TARGET_FILE:vandrel> ${case})
    # One window at a time: a window that loses the focus waits for it, and takes it from others.
    set_tests_properties(faults.window.${case} PROPERTIES LABELS "faults;sdl" RESOURCE_LOCK x_display
      SKIP_RETURN_CODE 77 TIMEOUT 60)
  endforeach()
endif()
