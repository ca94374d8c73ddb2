# Every stage played to its end by the bot: in the sanitizer build this is where reports surface.
# The bot clears only the first stage; that run must end by a clear, the others by either end.
foreach(stage RANGE 9)
  if(stage EQUAL 0)
    set(outcome clear)
  else()
    set(outcome any)
  endif()
  add_test(NAME bot.stage${stage}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_bot_stage.sh $<TARGET_FILE:vandrel> ${stage} ${outcome})
  set_tests_properties(bot.stage${stage} PROPERTIES LABELS "bot;sanitize")
endforeach()
