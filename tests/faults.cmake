# Faults from outside: the game killed mid-play, saves that fail, and a machine without sound,
# fonts or a display.
if(NOT VANDREL_SANITIZE)
  # Sixty SIGKILLs, most of them close to a record being saved, then eight rounds of two copies in
  # one directory killed together (about 30 s).
  add_test(NAME faults.kill COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/kill_test.py $<TARGET_FILE:vandrel> --kills 60 --pairs 8)
  set_tests_properties(faults.kill PROPERTIES LABELS faults)
endif()

foreach(case full_disk damaged_full_disk read_only_dir)
  add_test(NAME faults.save.${case} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/save_faults.sh $<TARGET_FILE:vandrel> ${case})
  set_tests_properties(faults.save.${case} PROPERTIES LABELS faults SKIP_RETURN_CODE 77)
endforeach()

if(VANDREL_WITH_SDL)
  foreach(case sound_files no_sound_dir no_audio_device audio_device_fails no_font no_display closed_stderr
      few_descriptors signals display_lost)
    add_test(NAME faults.window.${case}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_faults.sh $<TARGET_FILE:vandrel> ${case})
    # One window at a time: a window that loses the focus waits for it, and takes it from others.
    set_tests_properties(faults.window.${case} PROPERTIES LABELS "faults;sdl" RESOURCE_LOCK x_display
      SKIP_RETURN_CODE 77 TIMEOUT 60)
  endforeach()
endif()

foreach(case unreadable two_copies size_limit big_file backups symlink not_regular closed_stderr trace_errors signals
    script_limits few_descriptors)
  add_test(NAME faults.file.${case} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/file_faults.sh $<TARGET_FILE:vandrel> ${case})
  set_tests_properties(faults.file.${case} PROPERTIES LABELS faults SKIP_RETURN_CODE 77 TIMEOUT 120)
  if(VANDREL_SANITIZE)
    # AddressSanitizer reserves terabytes of address space: no run under ulimit -v.
    set_tests_properties(faults.file.${case} PROPERTIES ENVIRONMENT VANDREL_NO_MEMORY_LIMIT=1)
  endif()
endforeach()

# Replays from strangers: bounded length and field, opening that stops when asked, practice that
# never writes a score. Under AddressSanitizer only the cases without a memory limit.
foreach(case bounds open_stops practice_scores)
  if(VANDREL_SANITIZE AND case STREQUAL "bounds")
    continue()
  endif()
  add_test(NAME faults.replay.${case}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/hostile_replays.sh $<TARGET_FILE:vandrel> ${case})
  set_tests_properties(faults.replay.${case} PROPERTIES LABELS faults SKIP_RETURN_CODE 77 TIMEOUT 120)
  if(case STREQUAL "open_stops")
    set_tests_properties(faults.replay.${case} PROPERTIES RESOURCE_LOCK x_display)
  endif()
endforeach()
