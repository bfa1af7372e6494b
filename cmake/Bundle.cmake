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
file(GLOB KIVO_ENGINE_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/refengine/*.py")

function(kivo_write_info dir embedded)
  set(extra "")
  if(embedded)
    set(extra ",\n  \"KIVOEmbeddedEngine\": \"YES\"")
  endif()
  file(GENERATE OUTPUT "${dir}/info.json" CONTENT
"{
  \"CFBundleIdentifier\": \"${KIVO_BUNDLE_ID}\",
  \"CFBundleDisplayName\": \"${KIVO_BUNDLE_NAME}\",
  \"CFBundleName\": \"${KIVO_BUNDLE_NAME}\",
  \"CFBundleShortVersionString\": \"${PROJECT_VERSION}\",
  \"CFBundleVersion\": \"1\"${extra}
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
  if(KIVO_COPY_FILES)
    list(APPEND copy_cmds
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KIVO_COPY_FILES} "${bundle}/resources/")
  endif()
endforeach()
add_custom_target(bundle_resources ALL ${copy_cmds} VERBATIM)
add_dependencies(kivo-vavad bundle_resources)

add_custom_target(embedded_bundle ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${KIVO_EMBEDDED_BUNDLE_DIR}/bin"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:kivo-vavad>"
          "${KIVO_EMBEDDED_BUNDLE_DIR}/bin/"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${KIVO_EMBEDDED_BUNDLE_DIR}/resources/engine"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KIVO_ENGINE_FILES}
          "${KIVO_EMBEDDED_BUNDLE_DIR}/resources/engine/"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${KIVO_EMBEDDED_BUNDLE_DIR}/resources/python/bin"
  COMMAND ${CMAKE_COMMAND} -E create_symlink "${KIVO_SYSTEM_PYTHON}"
          "${KIVO_EMBEDDED_BUNDLE_DIR}/resources/python/bin/python3.14"
  DEPENDS kivo-vavad bundle_resources ${KIVO_ENGINE_FILES}
  VERBATIM)
