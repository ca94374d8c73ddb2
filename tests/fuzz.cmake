# libFuzzer targets for the parsers of outside input: configure a build of their own with
# -DCMAKE_CXX_COMPILER=clang++ -DVANDREL_FUZZ=ON -DVANDREL_WITH_SDL=OFF and build vandrel_fuzzers.
option(VANDREL_FUZZ "Build the libFuzzer targets (clang++ only)" OFF)
if(VANDREL_FUZZ)
  add_subdirectory(fuzz)
endif()
