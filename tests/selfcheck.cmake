# The account self-check run as the real executable: offline, and its live leg against the
# reference engine in mock mode (signed out, then signed in at the start).
foreach(mode IN ITEMS offline live-signed-out live-signed-in)
  add_test(NAME selfcheck.account_run_${mode}
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/account_selftest.py"
            "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}/refengine/server.py" ${mode})
  set_tests_properties(selfcheck.account_run_${mode} PROPERTIES TIMEOUT 240
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endforeach()

# The copy-and-language run as the real executable under a chosen system language: French with
# every expectation holding, French with one that does not, and Japanese.
foreach(mode IN ITEMS fr fr-wrong ja)
  add_test(NAME selfcheck.i18n_run_${mode}
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/i18n_selftest.py"
            "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}" ${mode})
  set_tests_properties(selfcheck.i18n_run_${mode} PROPERTIES TIMEOUT 150
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endforeach()
