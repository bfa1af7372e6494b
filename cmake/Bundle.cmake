# Lays out the two bundles: the plain one around the executable, and the embedded-engine one
# that carries the reference engine and a python3.14 name for the system's interpreter.
if(EXISTS /usr/bin/python3)
  set(KIVO_SYSTEM_PYTHON /usr/bin/python3)
else()
  set(KIVO_SYSTEM_PYTHON "${Python3_EXECUTABLE}")
endif()

file(GLOB KIVO_COPY_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/copy/*.json")
set(KIVO_RESOURCE_FILES
  "${CMAKE_SOURCE_DIR}/resources/config.default.json"
  "${CMAKE_SOURCE_DIR}/resources/THIRD_PARTY_NOTICES")
# The engine's scripts and packages, with the word lists a package reads as data, laid into the
# embedded bundle by SyncEngine.cmake.
file(GLOB KIVO_ENGINE_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/refengine/*.py"
     "${CMAKE_SOURCE_DIR}/refengine/*/*.py" "${CMAKE_SOURCE_DIR}/refengine/*/*.txt")

# The UI languages (the list in src/core/AppLanguage.cpp; a test holds the two together) and the
# toolkit's translation each one takes: Qt's own where it has one (the traditional Chinese ones
# share Taiwan's), else a small one of ours in resources/translations/.
set(KIVO_UI_LANGUAGES ja en ko zh-Hant zh-Hans yue-Hant fr de es pt-BR it id vi th hi)
set(KIVO_QT_TRANSLATION_ja ja)
set(KIVO_QT_TRANSLATION_en en)
set(KIVO_QT_TRANSLATION_ko ko)
set(KIVO_QT_TRANSLATION_zh-Hant zh_TW)
set(KIVO_QT_TRANSLATION_zh-Hans zh_CN)
set(KIVO_QT_TRANSLATION_yue-Hant zh_TW)
set(KIVO_QT_TRANSLATION_fr fr)
set(KIVO_QT_TRANSLATION_de de)
set(KIVO_QT_TRANSLATION_es es)
set(KIVO_QT_TRANSLATION_pt-BR pt_BR)
set(KIVO_QT_TRANSLATION_it it)
get_target_property(kivo_qmake Qt6::qmake IMPORTED_LOCATION)
execute_process(COMMAND "${kivo_qmake}" -query QT_INSTALL_TRANSLATIONS
  OUTPUT_VARIABLE KIVO_QT_TRANSLATIONS_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(kivo_qt_bin_dir "${kivo_qmake}" DIRECTORY)
find_program(KIVO_LRELEASE lrelease HINTS "${kivo_qt_bin_dir}" /usr/lib/qt6/bin REQUIRED NO_DEFAULT_PATH)

set(KIVO_QT_TRANSLATION_FILES)
foreach(code IN LISTS KIVO_UI_LANGUAGES)
  if(DEFINED KIVO_QT_TRANSLATION_${code})
    set(qm "${KIVO_QT_TRANSLATIONS_DIR}/qtbase_${KIVO_QT_TRANSLATION_${code}}.qm")
    if(NOT EXISTS "${qm}")
      message(FATAL_ERROR "The toolkit's translation ${qm} is missing (scripts/setup installs it)")
    endif()
  else()
    set(ts "${CMAKE_SOURCE_DIR}/resources/translations/qtbase_${code}.ts")
    set(qm "${CMAKE_BINARY_DIR}/translations/qtbase_${code}.qm")
    add_custom_command(OUTPUT "${qm}"
      COMMAND "${KIVO_LRELEASE}" -silent "${ts}" -qm "${qm}"
      DEPENDS "${ts}"
      VERBATIM)
  endif()
  set(KIVO_QT_TRANSLATION_QM_${code} "${qm}")
  list(APPEND KIVO_QT_TRANSLATION_FILES "${qm}")
endforeach()
string(REPLACE ";" "\",\n    \"" kivo_localizations "${KIVO_UI_LANGUAGES}")

# The version the embedded interpreter really is: the engine names it in its start line, and the
# standalone self-check compares the two.
execute_process(COMMAND "${KIVO_SYSTEM_PYTHON}" -c "import platform; print(platform.python_version())"
  OUTPUT_VARIABLE KIVO_EMBEDDED_PYTHON_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)

function(kivo_write_info dir embedded)
  set(extra "")
  if(embedded)
    set(extra ",\n  \"KIVOEmbeddedEngine\": \"YES\",\n  \"KIVOEmbeddedPython\": \"${KIVO_EMBEDDED_PYTHON_VERSION}\"")
  endif()
  file(GENERATE OUTPUT "${dir}/info.json" CONTENT
"{
  \"CFBundleIdentifier\": \"${KIVO_BUNDLE_ID}\",
  \"CFBundleDisplayName\": \"${KIVO_BUNDLE_NAME}\",
  \"CFBundleName\": \"${KIVO_BUNDLE_NAME}\",
  \"CFBundleShortVersionString\": \"${PROJECT_VERSION}\",
  \"CFBundleVersion\": \"1\",
  \"CFBundleLocalizations\": [
    \"${kivo_localizations}\"
  ]${extra}
}
")
endfunction()

kivo_write_info("${KIVO_BUNDLE_DIR}" OFF)
kivo_write_info("${KIVO_EMBEDDED_BUNDLE_DIR}" ON)

set(copy_cmds)
foreach(bundle IN ITEMS "${KIVO_BUNDLE_DIR}" "${KIVO_EMBEDDED_BUNDLE_DIR}")
  list(APPEND copy_cmds
    COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}/resources"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KIVO_RESOURCE_FILES} "${bundle}/resources/")
  foreach(code IN LISTS KIVO_UI_LANGUAGES)
    list(APPEND copy_cmds
      COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}/resources/${code}.lproj"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${KIVO_QT_TRANSLATION_QM_${code}}"
              "${bundle}/resources/${code}.lproj/qtbase.qm")
  endforeach()
  if(KIVO_COPY_FILES)
    list(APPEND copy_cmds
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KIVO_COPY_FILES} "${bundle}/resources/")
  endif()
endforeach()
# Each command line is long (every file of both bundles): a short description in its place.
add_custom_target(bundle_resources ALL ${copy_cmds} DEPENDS ${KIVO_QT_TRANSLATION_FILES}
  COMMENT "Copying the resources into both bundles" VERBATIM)
add_dependencies(kivo-vavad bundle_resources)

add_custom_target(embedded_bundle ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${KIVO_EMBEDDED_BUNDLE_DIR}/bin"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:kivo-vavad>"
          "${KIVO_EMBEDDED_BUNDLE_DIR}/bin/"
  COMMAND ${CMAKE_COMMAND} "-DSOURCE=${CMAKE_SOURCE_DIR}/refengine"
          "-DDEST=${KIVO_EMBEDDED_BUNDLE_DIR}/resources/engine" -P "${CMAKE_SOURCE_DIR}/cmake/SyncEngine.cmake"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${KIVO_EMBEDDED_BUNDLE_DIR}/resources/python/bin"
  COMMAND ${CMAKE_COMMAND} -E create_symlink "${KIVO_SYSTEM_PYTHON}"
          "${KIVO_EMBEDDED_BUNDLE_DIR}/resources/python/bin/python3.14"
  DEPENDS kivo-vavad bundle_resources ${KIVO_ENGINE_FILES} "${CMAKE_SOURCE_DIR}/cmake/SyncEngine.cmake"
  COMMENT "Laying out the embedded-engine bundle"
  VERBATIM)
