cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes a header from a layer it may not use.
#   cmake -DROOT=<source tree> -DQT_INCLUDE=<Qt 6 include dir> -P CheckLayers.cmake
# Dependencies point down only; docs/ARCHITECTURE.md explains the layers.

set(_below_ui common boxstore platform crypto core state)
set(allowed_common common)
set(allowed_boxstore common boxstore)
set(allowed_platform common platform)
set(allowed_crypto common crypto)
set(allowed_core common boxstore platform crypto core)
set(allowed_state ${_below_ui})
set(allowed_ui ${_below_ui} ui)
set(allowed_app ${_below_ui} ui app)
set(allowed_cli ${_below_ui} cli)
set(allowed_server common boxstore platform crypto core server)
set(layers common boxstore platform crypto core state ui app cli server)
# Folders whose Qt includes must come from Qt Core alone.
set(core_qt_only boxstore crypto)

if(NOT ROOT OR NOT QT_INCLUDE)
  message(FATAL_ERROR "ROOT and QT_INCLUDE must be set")
endif()
file(GLOB widget_headers RELATIVE ${QT_INCLUDE}/QtWidgets ${QT_INCLUDE}/QtWidgets/Q*)

set(problems "")
set(checked 0)
foreach(layer ${layers})
  file(GLOB_RECURSE sources ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source ${sources})
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH shown ${ROOT} ${source})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" top "${header}")
      if(header MATCHES "/" AND top IN_LIST layers AND NOT top IN_LIST allowed_${layer})
        string(REPLACE ";" ", " may "${allowed_${layer}}")
        string(APPEND problems "${shown}: includes ${header}: ${layer}/ may use ${may}\n")
      elseif(NOT layer STREQUAL "ui" AND NOT layer STREQUAL "app"
             AND (header IN_LIST widget_headers OR header MATCHES "^QtWidgets/"))
        string(APPEND problems "${shown}: includes the widget header ${header}: widgets live in ui/ only\n")
      elseif(layer IN_LIST core_qt_only AND header MATCHES "^Q[A-Za-z]+$"
             AND NOT EXISTS ${QT_INCLUDE}/QtCore/${header})
        string(APPEND problems "${shown}: includes ${header}: ${layer}/ uses Qt Core only\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes against the layers:\n${problems}")
endif()
message(STATUS "Layers kept: ${checked} files checked")
