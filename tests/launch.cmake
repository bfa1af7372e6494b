# The real executable, started offscreen with temporary folders and ended by SIGTERM. Every
# launch test runs a second time as another user than root too (the label "unprivileged"), so
# it is run by the system's Python, which another user can run.
add_test(NAME launch.lines_and_sigterm
  COMMAND ${KIVO_SYSTEM_PYTHON} "${CMAKE_CURRENT_SOURCE_DIR}/launch/launch_test.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}")
set_tests_properties(launch.lines_and_sigterm PROPERTIES TIMEOUT 120 LABELS unprivileged)

# The embedded-engine bundle's executable started on a support folder an older build left open,
# with links, pipes, another user's port file and test settings planted where it and its engine
# read and write, preferences others could read, and a limit on the size of its files. Run by the
# system's Python, which the other user of its rows can run too. The rows that plant another
# user's files are a test of their own, which reports itself skipped when not run as root.
foreach(rows IN ITEMS any-user root)
  set(name launch.private_files)
  if(rows STREQUAL "root")
    set(name launch.private_files_as_root)
  endif()
  add_test(NAME ${name}
    COMMAND ${KIVO_SYSTEM_PYTHON} "${CMAKE_CURRENT_SOURCE_DIR}/launch/private_files_test.py"
            "$<TARGET_FILE:kivo-vavad>" "${KIVO_EMBEDDED_BUNDLE_DIR}" ${rows})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1"
    SKIP_RETURN_CODE 77 LABELS unprivileged)
endforeach()

# The embedded-engine bundle's executable ended by SIGTERM right after an AI app's text reached
# its engine through the bundle's MCP script: the tool's answer is true of the text, and a text
# kept at the quit reaches the input box at the next start.
add_test(NAME launch.inbox_at_quit
  COMMAND ${KIVO_SYSTEM_PYTHON} "${CMAKE_CURRENT_SOURCE_DIR}/launch/inbox_at_quit_test.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_EMBEDDED_BUNDLE_DIR}")
set_tests_properties(launch.inbox_at_quit PROPERTIES TIMEOUT 300 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1"
  LABELS unprivileged)
