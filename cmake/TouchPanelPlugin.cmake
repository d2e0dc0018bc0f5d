# How a touch plug-in is built. Shared by this tree (tp_plugin, cmake/TouchPanel.cmake) and by
# the installed SDK (find_package(TouchPanel) includes this file as it stands).
#
# A plug-in is a module named exactly <Class>.so. It exports its factory and nothing else:
# everything of its own is hidden, so that two plug-ins loaded into one host never bind to each
# other's code. Code linked into plug-ins (family libraries, wire-format code) is built the
# same way.

# touchpanel_hidden_code(<target>): position-independent, hidden, C++17.
function(touchpanel_hidden_code target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    CXX_STANDARD 17
    CXX_STANDARD_REQUIRED ON)
endfunction()

# touchpanel_add_plugin(<Class> SOURCES <files...> [LIBS <targets...>])
# The older form touchpanel_add_plugin(<Class> <files...>) is the same as SOURCES <files...>.
# The plug-in compiles against the contract headers (TOUCHPANEL_HEADERS_TARGET) and links LIBS;
# the framework and the Logger come from the process that loads it, never from a library.
function(touchpanel_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT P_SOURCES)
    set(P_SOURCES ${P_UNPARSED_ARGUMENTS})
  endif()
  if(NOT P_SOURCES)
    message(FATAL_ERROR "touchpanel_add_plugin(${name}): no sources")
  endif()
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  touchpanel_hidden_code(${name})
  target_link_libraries(${name} PRIVATE ${TOUCHPANEL_HEADERS_TARGET} ${P_LIBS})
endfunction()
