# Online scores end to end: the game's sessions and --submit against a vandrel-scores on loopback.
if(TARGET vandrel-scores AND VANDREL_ONLINE_SCORES)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME online.send COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/online_test.py
    $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores>)
  set_tests_properties(online.send PROPERTIES LABELS "online;server" TIMEOUT 300)
endif()
if(TARGET vandrel-scores AND VANDREL_ONLINE_SCORES AND VANDREL_WITH_SDL)
  add_test(NAME window.online COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/online_window_test.sh $<TARGET_FILE:vandrel>
    $<TARGET_FILE:vandrel-scores>)
  set_tests_properties(window.online PROPERTIES LABELS "window;online" RESOURCE_LOCK x_display SKIP_RETURN_CODE 77
    TIMEOUT 90)
endif()
# The page's reader of the same answers, under node (no page build needed).
find_program(VANDREL_NODE node)
if(VANDREL_NODE)
  add_test(NAME online.page_answers COMMAND ${VANDREL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/online_answers_test.mjs
    ${CMAKE_SOURCE_DIR}/web)
  set_tests_properties(online.page_answers PROPERTIES LABELS online TIMEOUT 60)
endif()
