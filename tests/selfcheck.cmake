# The account self-check run as the real executable: offline (also with the input form "draft"
# stored beforehand), and its live leg against the reference engine in mock mode (signed out,
# then signed in at the start).
foreach(mode IN ITEMS offline offline-draft live-signed-out live-signed-in)
  add_test(NAME selfcheck.account_run_${mode}
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/account_selftest.py"
            "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}/refengine/server.py" ${mode})
  set_tests_properties(selfcheck.account_run_${mode} PROPERTIES TIMEOUT 240
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endforeach()

# The onboarding self-check run as the real executable against the engine it starts itself
# (the embedded bundle's reference engine in mock mode); its pictures stay in the build folder.
add_test(NAME selfcheck.v3_run
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/v3_selftest.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_EMBEDDED_BUNDLE_DIR}" "${CMAKE_CURRENT_BINARY_DIR}/v3_selftest_shots")
set_tests_properties(selfcheck.v3_run PROPERTIES TIMEOUT 480 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")

# The hot-key and rewrite-job runs as the real executable under their own X server and session
# bus (the accessibility bus switched on, or no bus at all), against the reference engine in mock
# mode; the hot-key run with a private clipboard and with the X server's.
foreach(mode IN ITEMS hotkey hotkey-desktop-clipboard v2 v2-no-accessibility)
  add_test(NAME selfcheck.live_run_${mode}
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/live_selftest.py"
            "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}/refengine/server.py" ${mode})
  set_tests_properties(selfcheck.live_run_${mode} PROPERTIES TIMEOUT 360
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endforeach()
