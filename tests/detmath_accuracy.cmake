# vsin, vcos and vatan2 measured against MPFR (Debian's libmpfr-dev, needed by the tests only).
find_path(MPFR_INCLUDE_DIR mpfr.h)
find_library(MPFR_LIBRARY mpfr)
find_library(GMP_LIBRARY gmp)
if(NOT MPFR_INCLUDE_DIR OR NOT MPFR_LIBRARY OR NOT GMP_LIBRARY)
  message(FATAL_ERROR "the accuracy test needs MPFR: tools/install_deps.sh libmpfr-dev (or -DVANDREL_TESTS=OFF)")
endif()
add_executable(detmath_accuracy_test ${CMAKE_CURRENT_SOURCE_DIR}/accuracy/detmath_accuracy_test.cpp)
target_include_directories(detmath_accuracy_test PRIVATE ${MPFR_INCLUDE_DIR})
target_link_libraries(detmath_accuracy_test PRIVATE vandrel_core ${MPFR_LIBRARY} ${GMP_LIBRARY} GTest::gtest
  GTest::gtest_main)
gtest_discover_tests(detmath_accuracy_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS detmath)
