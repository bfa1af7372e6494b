# The real executable, started offscreen with temporary folders and ended by SIGTERM.
add_test(NAME launch.lines_and_sigterm
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/launch/launch_test.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}")
set_tests_properties(launch.lines_and_sigterm PROPERTIES TIMEOUT 120)
