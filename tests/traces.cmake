# Trace tests: the acceptance scenarios and our golden scenarios, each compared pass by pass.
set(VANDREL_ACCEPTANCE_DIR "${CMAKE_SOURCE_DIR}/../shared/acceptance")
if(NOT EXISTS "${VANDREL_ACCEPTANCE_DIR}/MANIFEST")
  set(VANDREL_ACCEPTANCE_DIR "${CMAKE_CURRENT_LIST_DIR}/acceptance")
endif()

# The game under test: the native runner, or a wrapper that runs the wasm one under node.
if(NOT VANDREL_TRACE_GAME)
  set(VANDREL_TRACE_GAME $<TARGET_FILE:vandrel>)
endif()
set(VANDREL_TRACE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/run_trace.sh)

function(vandrel_trace_tests prefix dir)
  file(STRINGS "${dir}/MANIFEST" rows)
  foreach(row ${rows})
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 seed)
    list(GET fields 2 frames)
    add_test(NAME ${prefix}.${name}
      COMMAND ${VANDREL_TRACE_SCRIPT} ${VANDREL_TRACE_GAME}
              ${dir}/${name}.keys ${seed} ${frames} ${dir}/${name}.trace.gz)
    set_tests_properties(${prefix}.${name} PROPERTIES LABELS trace)
  endforeach()
endfunction()

vandrel_trace_tests(acceptance "${VANDREL_ACCEPTANCE_DIR}")
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/golden/MANIFEST")
  vandrel_trace_tests(golden "${CMAKE_CURRENT_LIST_DIR}/golden")
endif()
