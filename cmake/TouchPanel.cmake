# Build conventions shared by every component of the tree.

if(TP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz build: every library and plug-in carries the coverage libFuzzer steers by and the
# same sanitizers as the harnesses that load them (fuzz/CMakeLists.txt links the fuzzer itself).
if(TP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TP_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TP_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Headers are included by path from the top of the tree: "util/Logger.h", "mx/mx.h", "contract/...".
# Boost is header-only for us (smart_ptr); the cross build sees the host's copy through a folder
# that holds nothing but it, so no other host header leaks into the target's include path.
add_library(tp_headers INTERFACE)
target_include_directories(tp_headers INTERFACE
  $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
  $<INSTALL_INTERFACE:include/touchpanel>)
if(CMAKE_CROSSCOMPILING)
  set(tp_boost_dir ${CMAKE_BINARY_DIR}/boost-include)
  file(MAKE_DIRECTORY ${tp_boost_dir})
  if(NOT EXISTS ${tp_boost_dir}/boost)
    file(CREATE_LINK /usr/include/boost ${tp_boost_dir}/boost SYMBOLIC)
  endif()
  target_include_directories(tp_headers SYSTEM INTERFACE $<BUILD_INTERFACE:${tp_boost_dir}>)
endif()
target_compile_definitions(tp_headers INTERFACE _GNU_SOURCE)

# Warnings are errors in our own code (not in third-party code built alongside). The fuzz
# build (clang) shows its warnings but goes on: the g++ builds hold the tree to them, and a
# warning only clang gives must not keep the fuzzers from running.
function(tp_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(TP_FUZZ)
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
endfunction()

# How plug-ins are built is shared with the installed SDK (touchpanel_add_plugin).
set(TOUCHPANEL_HEADERS_TARGET tp_headers)
include(${CMAKE_CURRENT_LIST_DIR}/TouchPanelPlugin.cmake)

# Every plug-in of the tree; tests that run all of them (through touchhost) depend on it.
add_custom_target(tp_all_plugins)

# tp_plugin(<Class> SOURCES <files...> [LIBS <targets...>] [EMULATOR <file>] [TESTS <files...>])
# One folder holds one plug-in and everything that belongs to it:
#   <Class>.cpp           the handler class and the exported factory
#   further SOURCES       the plug-in's own wire-format code, linked into its tests as well
#   <Class>Emulator.cpp   its emulated controller (touchhost --emulate <Class>), if it has one
#   tests/*_test.cpp      one test program each, linking the test kit, LIBS and the wire code
# LIBS are the family libraries (tp_family_library) the plug-in is built on.
# A folder that builds one source into several plug-in files calls tp_plugin once per file
# and names what belongs to each: EMULATOR the emulator source (one file may register the
# controllers of every build; give it to one call), TESTS that build's test programs.
function(tp_plugin name)
  cmake_parse_arguments(P "" "EMULATOR" "SOURCES;LIBS;TESTS" ${ARGN})
  set(handler)
  set(wire)
  foreach(src ${P_SOURCES})
    get_filename_component(src_name ${src} NAME)
    if(src_name STREQUAL "${name}.cpp")
      list(APPEND handler ${src})
    else()
      list(APPEND wire ${src})
    endif()
  endforeach()
  set(libs ${P_LIBS})
  if(handler AND wire)
    add_library(${name}_wire STATIC ${wire})
    touchpanel_hidden_code(${name}_wire)
    target_link_libraries(${name}_wire PUBLIC tp_headers ${P_LIBS})
    tp_warnings(${name}_wire)
    set(libs ${name}_wire)
  else()
    set(handler ${P_SOURCES})
  endif()
  touchpanel_add_plugin(${name} SOURCES ${handler} LIBS ${libs})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${TP_PLUGIN_DIR})
  tp_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY TP_PLUGINS ${name})
  add_dependencies(tp_all_plugins ${name})
  if(NOT P_EMULATOR AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}Emulator.cpp)
    set(P_EMULATOR ${name}Emulator.cpp)
  endif()
  if(P_EMULATOR)
    get_filename_component(P_EMULATOR ${P_EMULATOR} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY TP_EMULATOR_SOURCES ${P_EMULATOR})
  endif()
  # Its tests see the emulated controllers (the USB ones describe the device the suite runs
  # on) and the driver table the host attaches USB devices with.
  tp_folder_tests("" FILES ${P_TESTS} LIBS tphost tp_testkit tp_controllers ${libs}
                  DEPENDS ${name} touchhost supported-touch-drivers)
endfunction()

# tp_family_library(<Name> [SOURCES <files...>] [LIBS <targets...>] [EMULATOR <files...>])
# Code several plug-ins share (a protocol family, line helpers), compiled into each plug-in
# that links it, hidden like the plug-in's own code; header-only without SOURCES. EMULATOR
# sources are the family's emulated-controller code, built with the emulators. Its
# tests/*_test.cpp run across the family's plug-ins, so they may use any plug-in, its emulated
# controller and touchhost.
function(tp_family_library name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;EMULATOR" ${ARGN})
  foreach(src ${F_EMULATOR})
    get_filename_component(src ${src} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY TP_EMULATOR_SOURCES ${src})
  endforeach()
  if(F_SOURCES)
    add_library(${name} STATIC ${F_SOURCES})
    touchpanel_hidden_code(${name})
    target_link_libraries(${name} PUBLIC tp_headers ${F_LIBS})
    tp_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tp_headers ${F_LIBS})
  endif()
  tp_folder_tests("" LIBS tphost tp_testkit tp_controllers ${name}
                  DEPENDS tp_all_plugins touchhost supported-touch-drivers)
endfunction()

# tp_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [TIMEOUT <s>])
# A GoogleTest program registered with CTest. Under the cross build CTest runs it through
# qemu-user (CMAKE_CROSSCOMPILING_EMULATOR). Test programs export their symbols so that
# plug-ins loaded into them resolve the framework the way they do in the host.
# Defines TP_EMULATOR, TP_PLUGIN_DIR, TP_BINARY_DIR and TP_SOURCE_DIR for the test's use.
function(tp_test name)
  if(NOT TP_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tp_headers GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  # TP_EMULATOR: how to start one of our own target programs from inside a test
  # ("qemu-mipsel -L /usr/mipsel-linux-gnu" in the cross build, empty natively);
  # this machine has no binfmt hook, so a test that execs a built program must prefix it.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " tp_emulator)
  target_compile_definitions(${name} PRIVATE
    TP_EMULATOR="${tp_emulator}"
    TP_PLUGIN_DIR="${TP_PLUGIN_DIR}"
    TP_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  tp_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/Components.cmake)
