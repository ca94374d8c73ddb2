# The score server end to end: on an SQLite file, on a throw-away PostgreSQL (made and stopped by
# with_postgres.sh as an unprivileged user), two processes sharing one PostgreSQL queue, its front
# door against hostile clients, and behind nginx.
if(TARGET vandrel-scores)
  file(GLOB VANDREL_SERVER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/server/*_test.cpp)
  add_executable(vandrel_server_tests ${VANDREL_SERVER_TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/test_support.cpp)
  target_link_libraries(vandrel_server_tests PRIVATE vandrel_scores GTest::gtest GTest::gtest_main)
  target_compile_definitions(vandrel_server_tests PRIVATE VANDREL_SCORES_BINARY="$<TARGET_FILE:vandrel-scores>")
  gtest_discover_tests(vandrel_server_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS server)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(server_args $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores> ${CMAKE_SOURCE_DIR}/tools)
  add_test(NAME server.sqlite COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/server_test.py ${server_args} sqlite)
  add_test(NAME server.postgresql COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh
    ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/server_test.py ${server_args} postgresql)
  set_tests_properties(server.sqlite server.postgresql PROPERTIES LABELS server TIMEOUT 300)
  # The front door against hostile clients (a table of attacks, each with an honest request beside
  # it and the server's memory), the page folder, /healthz and /metrics.
  add_test(NAME server.front COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/server_front_test.py
    $<TARGET_FILE:vandrel-scores>)
  set_tests_properties(server.front PROPERTIES LABELS server TIMEOUT 300)
  add_test(NAME server.proxy COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/server_proxy_test.py
    $<TARGET_FILE:vandrel-scores>)
  set_tests_properties(server.proxy PROPERTIES LABELS server TIMEOUT 120)
  add_test(NAME server.service COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/server_service_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(server.service PROPERTIES LABELS "server;install" TIMEOUT 300)
  # The shared queue under load is the release build's test: the sanitizers find nothing more in
  # 200 more verifications of the same code, and would double its time.
  if(NOT VANDREL_SANITIZE)
    add_test(NAME server.two_processes COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh
      ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/server_concurrency_test.py $<TARGET_FILE:vandrel>
      $<TARGET_FILE:vandrel-scores>)
    set_tests_properties(server.two_processes PROPERTIES LABELS server TIMEOUT 300)
  endif()
endif()
