# The real executable, started offscreen with temporary folders and ended by SIGTERM.
add_test(NAME launch.lines_and_sigterm
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/launch/launch_test.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}")
set_tests_properties(launch.lines_and_sigterm PROPERTIES TIMEOUT 120)

# The embedded-engine bundle's executable started on a support folder an older build left open,
# with links planted where it and its engine write and preferences others could read.
add_test(NAME launch.private_files
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/launch/private_files_test.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_EMBEDDED_BUNDLE_DIR}")
set_tests_properties(launch.private_files PROPERTIES TIMEOUT 300 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
