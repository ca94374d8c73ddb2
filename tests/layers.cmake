# The folder layers: every #include in core, platform, the game folders and run must go down.
add_test(NAME layers.folder_edges COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/folder_edges.py ${CMAKE_SOURCE_DIR})
add_test(NAME layers.folder_edges_check COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/folder_edges_test.py)
