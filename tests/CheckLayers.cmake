# Fails when a source file includes a header of a layer above its own.
#   cmake -DSOURCE_DIR=<repo>/src -P CheckLayers.cmake
#
# Each folder of src/ may include its own headers and those of the folders listed after it.
# The core (platform to app) builds without the window libraries, so it includes no QtGui or
# QtWidgets header either; the window and the command line are two programs over the core and
# include nothing of each other.

cmake_minimum_required(VERSION 3.25)

set(layer_platform platform)
set(layer_common common platform)
set(layer_engine engine common platform)
set(layer_stats stats engine common platform)
set(layer_reports reports stats engine common platform)
set(layer_app app reports stats engine common platform)
set(layer_cli cli app reports stats engine common platform)
set(layer_ui ui app reports stats engine common platform)
set(core_layers platform common engine stats reports app)
# The window program's own files are not part of the window library: started with a command,
# it runs the command line, and it draws the treemap command's picture.
foreach(file ui/WindowMain.cpp ui/WindowTreemap.cpp ui/WindowTreemap.h)
  set(layer_${file} ui cli app reports stats engine common platform)
endforeach()

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR must name the src folder (got '${SOURCE_DIR}')")
endif()

file(GLOB folders RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(problems "")
set(checked 0)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    continue()
  endif()
  if(NOT DEFINED layer_${folder})
    string(APPEND problems "src/${folder}: a folder without a layer; give it one in CheckLayers.cmake\n")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    set(allowed ${layer_${folder}})
    if(DEFINED layer_${source})
      set(allowed ${layer_${source}})
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/")
        set(target "${CMAKE_MATCH_1}")
        if(DEFINED layer_${target} AND NOT target IN_LIST allowed)
          string(APPEND problems "src/${source}: includes ${target}/, above ${folder}/\n")
        endif()
      elseif(folder IN_LIST core_layers AND line MATCHES "#[ \t]*include[ \t]*<(QtGui|QtWidgets|QtOpenGL)[/>]")
        string(APPEND problems "src/${source}: the core includes <${CMAKE_MATCH_1}>\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found below ${SOURCE_DIR}")
endif()
if(problems)
  message(FATAL_ERROR "Includes against the layers:\n${problems}")
endif()
message(STATUS "${checked} files include only their own layer and those below it")
