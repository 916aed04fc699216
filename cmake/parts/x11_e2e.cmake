# The real program played end to end: a headless replay of the same game gives the pictures the
# window must show (the scripts tests/x11/test_e2e_*.sh are registered with the other x11 scripts).
if(DOVRIN_X11 AND DOVRIN_TESTS)
  add_executable(e2e_replay ${CMAKE_SOURCE_DIR}/tests/x11/e2e_replay.cpp)
  target_include_directories(e2e_replay PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(e2e_replay PRIVATE dovrin_game dovrin_headless GTest::gtest)
endif()
