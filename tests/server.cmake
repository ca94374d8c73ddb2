# The score server end to end: on an SQLite file, on a throw-away PostgreSQL (made and stopped by
# with_postgres.sh as an unprivileged user), two processes sharing one PostgreSQL queue, a database of
# the layout before brought up to today's, its front door against hostile clients, and behind nginx.
if(TARGET vandrel-scores)
  file(GLOB VANDREL_SERVER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/server/*_test.cpp)
  add_executable(vandrel_server_tests ${VANDREL_SERVER_TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/test_support.cpp)
  target_link_libraries(vandrel_server_tests PRIVATE vandrel_scores GTest::gtest GTest::gtest_main)
  target_compile_definitions(vandrel_server_tests PRIVATE VANDREL_SCORES_BINARY="$<TARGET_FILE:vandrel-scores>")
  # The store's tests on PostgreSQL run in one go under with_postgres.sh; discovered alone, they
  # would have no database.
  gtest_discover_tests(vandrel_server_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
    TEST_FILTER "-Postgres/*" PROPERTIES LABELS server)
  add_test(NAME server.store.postgresql COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh
    $<TARGET_FILE:vandrel_server_tests> --gtest_filter=Postgres/*)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(server_args $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores> ${CMAKE_SOURCE_DIR}/tools)
  add_test(NAME server.sqlite COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/server_test.py ${server_args} sqlite)
  add_test(NAME server.postgresql COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh
    ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/server_test.py ${server_args} postgresql)
  # The fair tables' hostile submissions, on both databases.
  set(fair_args $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores>)
  add_test(NAME server.fair.sqlite COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/fair_test.py ${fair_args} sqlite)
  add_test(NAME server.fair.postgresql COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh
    ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/fair_test.py ${fair_args} postgresql)
  add_test(NAME server.upgrade.sqlite COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/server_upgrade_test.py
    $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores> sqlite)
  add_test(NAME server.upgrade.postgresql COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh ${Python3_EXECUTABLE}
    ${CMAKE_CURRENT_SOURCE_DIR}/server_upgrade_test.py $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores> postgresql)
  add_test(NAME server.rebuild.sqlite COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/server_rebuild_test.py
    $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores> sqlite)
  add_test(NAME server.rebuild.postgresql COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh ${Python3_EXECUTABLE}
    ${CMAKE_CURRENT_SOURCE_DIR}/server_rebuild_test.py $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores> postgresql)
  set_tests_properties(server.sqlite server.postgresql server.upgrade.sqlite server.upgrade.postgresql
    server.store.postgresql server.rebuild.sqlite server.rebuild.postgresql server.fair.sqlite server.fair.postgresql
    PROPERTIES LABELS server TIMEOUT 300)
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
  # So are the floods and faults: hundreds of costly verifications each, the same code paths as the
  # store's and workers' own tests.
  if(NOT VANDREL_SANITIZE)
    add_test(NAME server.two_processes COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh
      ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/server_concurrency_test.py $<TARGET_FILE:vandrel>
      $<TARGET_FILE:vandrel-scores>)
    add_test(NAME server.faults.sqlite COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/server_faults_test.py
      $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores> sqlite)
    add_test(NAME server.faults.postgresql COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh ${Python3_EXECUTABLE}
      ${CMAKE_CURRENT_SOURCE_DIR}/server_faults_test.py $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores> postgresql)
    set_tests_properties(server.two_processes PROPERTIES LABELS server TIMEOUT 300)
    set_tests_properties(server.faults.sqlite server.faults.postgresql PROPERTIES LABELS server TIMEOUT 600)
    # Zero lost runs: games sending through the test's proxies while the server is killed, the
    # database restarted, its disk (a small one of the test's own, with root) filled and the network cut.
    add_test(NAME server.zero_lost.sqlite COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_small_disk.sh 64m
      ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/server_zero_lost_test.py $<TARGET_FILE:vandrel>
      $<TARGET_FILE:vandrel-scores> sqlite)
    add_test(NAME server.zero_lost.postgresql COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/with_small_disk.sh 256m
      ${CMAKE_CURRENT_SOURCE_DIR}/with_postgres.sh ${Python3_EXECUTABLE}
      ${CMAKE_CURRENT_SOURCE_DIR}/server_zero_lost_test.py $<TARGET_FILE:vandrel> $<TARGET_FILE:vandrel-scores>
      postgresql)
    set_tests_properties(server.zero_lost.sqlite server.zero_lost.postgresql PROPERTIES LABELS server TIMEOUT 900)
  endif()
endif()
