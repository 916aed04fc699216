# Real-window tests: the program itself under Xvfb, driven by xdotool; only with the real host.
if(DOVRIN_X11 AND DOVRIN_TESTS)
  # Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW).
  add_executable(x11_send_close ${CMAKE_SOURCE_DIR}/tests/x11/x11_send_close.cpp)
  target_include_directories(x11_send_close PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(x11_send_close PRIVATE ${X11_LIBRARIES})

  # Reads the WAV file of the wave output and reports the note it finds.
  add_executable(x11_wave_note ${CMAKE_SOURCE_DIR}/tests/x11/x11_wave_note.cpp)

  # The host's pieces that need no display.
  add_executable(test_x11_host ${CMAKE_SOURCE_DIR}/tests/x11/test_x11_host.cpp)
  target_link_libraries(test_x11_host PRIVATE dovrin_x11 GTest::gtest_main)
  target_include_directories(test_x11_host PRIVATE ${X11_INCLUDE_DIR})
  # Labelled like the unit tests, so that the sanitizer builds run the frame hand-over too.
  gtest_discover_tests(test_x11_host DISCOVERY_TIMEOUT 60)

  file(GLOB DOVRIN_X11_TEST_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/x11/test_*.sh)
  foreach(script ${DOVRIN_X11_TEST_SCRIPTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME x11_${name} COMMAND bash ${script} $<TARGET_FILE:dovrin> $<TARGET_FILE:x11_send_close>
             $<TARGET_FILE:x11_wave_note>)
    set_tests_properties(x11_${name} PROPERTIES LABELS "x11" TIMEOUT 120 SKIP_RETURN_CODE 77)
  endforeach()
endif()
