# The score server end to end: on an SQLite file, on a throw-away PostgreSQL (made and stopped by
# with_postgres.sh as an unprivileged user), and two processes sharing one PostgreSQL queue.
if(TARGET vandrel-scores)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(server_args $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores> ${CMAKE_SOURCE_DIR}/tools)
  add_test(NAME server.sqlite COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/server_test.py ${server_args} sqlite)
  add_test(NAME server.postgresql COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh
    ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/server_test.py ${server_args} postgresql)
  add_test(NAME server.two_processes COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh
    ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/server_concurrency_test.py $<TARGET_FILE:vandrel>
    $<TARGET_FILE:vandrel-scores>)
  set_tests_properties(server.sqlite server.postgresql server.two_processes PROPERTIES LABELS server TIMEOUT 300)
endif()
