# The real executable, started offscreen with temporary folders and ended by SIGTERM.
add_test(NAME launch.lines_and_sigterm
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/launch/launch_test.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}")
set_tests_properties(launch.lines_and_sigterm PROPERTIES TIMEOUT 120)

# The embedded-engine bundle's executable started on a support folder an older build left open,
# with links, pipes, another user's port file and test settings planted where it and its engine
# read and write, preferences others could read, and a limit on the size of its files. Run by the
# system's Python, which the other user of its rows can run too.
add_test(NAME launch.private_files
  COMMAND ${KIVO_SYSTEM_PYTHON} "${CMAKE_CURRENT_SOURCE_DIR}/launch/private_files_test.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_EMBEDDED_BUNDLE_DIR}")
set_tests_properties(launch.private_files PROPERTIES TIMEOUT 900 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
