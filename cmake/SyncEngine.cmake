# Makes DEST hold the engine as SOURCE has it: its scripts and every package (a folder with an
# "__init__.py"), with the word lists it reads as data, but its tests. A module that did not change keeps its file and time, so that a
# build touches nothing inside a bundle it already laid out; one moved or removed in the source
# is removed here too.
# usage: cmake -DSOURCE=<refengine> -DDEST=<bundle>/resources/engine -P SyncEngine.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB wanted RELATIVE "${SOURCE}" "${SOURCE}/*.py")
file(GLOB inits RELATIVE "${SOURCE}" "${SOURCE}/*/__init__.py")
foreach(init IN LISTS inits)
  get_filename_component(package "${init}" DIRECTORY)
  if(NOT package STREQUAL "tests")
    file(GLOB modules RELATIVE "${SOURCE}" "${SOURCE}/${package}/*.py" "${SOURCE}/${package}/*.txt")
    list(APPEND wanted ${modules})
  endif()
endforeach()

foreach(module IN LISTS wanted)
  get_filename_component(folder "${DEST}/${module}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}/${module}" "${DEST}/${module}" ONLY_IF_DIFFERENT)
endforeach()

file(GLOB_RECURSE present RELATIVE "${DEST}" "${DEST}/*")
foreach(entry IN LISTS present)
  if(NOT entry IN_LIST wanted)
    file(REMOVE "${DEST}/${entry}")
  endif()
endforeach()
file(GLOB folders LIST_DIRECTORIES true "${DEST}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}")
    file(GLOB_RECURSE left "${folder}/*")
    if(NOT left)
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
