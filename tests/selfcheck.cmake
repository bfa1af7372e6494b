# The account self-check run as the real executable: offline (also with the input form "draft"
# stored beforehand), and its live leg against the reference engine in mock mode (signed out,
# then signed in at the start). The build type tells it which build kind's folder rule holds.
foreach(mode IN ITEMS offline offline-draft live-signed-out live-signed-in)
  add_test(NAME selfcheck.account_run_${mode}
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/account_selftest.py"
            "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}/refengine/server.py" ${mode}
            "$<CONFIG>")
  set_tests_properties(selfcheck.account_run_${mode} PROPERTIES TIMEOUT 360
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
# mode; the hot-key run with a private clipboard and with the X server's. The composition run types
# into the real main window's boxes there too.
foreach(mode IN ITEMS hotkey hotkey-desktop-clipboard v2 v2-no-accessibility compose)
  add_test(NAME selfcheck.live_run_${mode}
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/live_selftest.py"
            "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}/refengine/server.py" ${mode})
  set_tests_properties(selfcheck.live_run_${mode} PROPERTIES TIMEOUT 360
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endforeach()

# The standalone run as the real executable of the embedded-engine bundle, under its own X server
# and session bus: the engine it spawns, kills, sees replaced and stops, and the MCP script.
add_test(NAME selfcheck.standalone_run
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/standalone_selftest.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_EMBEDDED_BUNDLE_DIR}")
set_tests_properties(selfcheck.standalone_run PROPERTIES TIMEOUT 420 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")

# The copy-and-language run as the real executable under a chosen system language: French with
# every expectation holding, French with one that does not, Japanese, and traditional Chinese
# named by its catalogue's own code.
foreach(mode IN ITEMS fr fr-wrong ja zh-Hant)
  add_test(NAME selfcheck.i18n_run_${mode}
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/i18n_selftest.py"
            "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}" ${mode})
  set_tests_properties(selfcheck.i18n_run_${mode} PROPERTIES TIMEOUT 150
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endforeach()

# The screenshot run as the real executable: against the reference engine in mock mode under a
# session bus of its own, in Japanese, German (long words) and Thai (a complex script), its
# pictures kept in the build folder and compared by their pixels; its file pictures only; and
# without a picture folder.
foreach(lang IN ITEMS ja de th)
  add_test(NAME selfcheck.shots_run_${lang}
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/shots_selftest.py"
            "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}/refengine/server.py"
            "${CMAKE_CURRENT_BINARY_DIR}/shots_selftest_${lang}" full ${lang} "$<TARGET_FILE:kivo_test_picture_pairs>")
  set_tests_properties(selfcheck.shots_run_${lang} PROPERTIES TIMEOUT 360 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endforeach()
add_test(NAME selfcheck.shots_run_files
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/shots_selftest.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}/refengine/server.py"
          "${CMAKE_CURRENT_BINARY_DIR}/shots_selftest_files" files)
set_tests_properties(selfcheck.shots_run_files PROPERTIES TIMEOUT 240 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
add_test(NAME selfcheck.shots_run_unset
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_SOURCE_DIR}/selfcheck/shots_selftest.py"
          "$<TARGET_FILE:kivo-vavad>" "${KIVO_BUNDLE_DIR}" "${CMAKE_SOURCE_DIR}/refengine/server.py" "" unset)
set_tests_properties(selfcheck.shots_run_unset PROPERTIES TIMEOUT 120 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")

# Every entry above, and only they, carry the label "selfcheck": scripts/test --release runs them
# by it against a Release build.
get_property(kivo_selfcheck_runs DIRECTORY PROPERTY TESTS)
set_property(TEST ${kivo_selfcheck_runs} APPEND PROPERTY LABELS selfcheck)
