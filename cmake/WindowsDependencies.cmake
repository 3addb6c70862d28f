# The two libraries of the Windows build, built from Debian's sources: pugixml from its source
# package (scripts/install-deps.sh unpacks it with `apt-get source pugixml`) and GoogleTest from
# the sources the googletest package installs. No copy of either is kept in the tree.
set(TESSARON_PUGIXML_SOURCE /opt/tessaron-windows/pugixml CACHE PATH
    "Unpacked source package of pugixml (its src/ holds pugixml.cpp)")
set(TESSARON_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${TESSARON_PUGIXML_SOURCE}/src/pugixml.cpp)
    message(FATAL_ERROR "No pugixml source in ${TESSARON_PUGIXML_SOURCE}: run scripts/install-deps.sh")
endif()

# The library with the configuration Debian's libpugixml-dev is built with (its own
# pugiconfig.hpp), so that documents read the same on both systems. Compiled with its own
# warnings: the project's warning flags are for the project's code.
add_library(pugixml STATIC ${TESSARON_PUGIXML_SOURCE}/src/pugixml.cpp)
target_include_directories(pugixml SYSTEM PUBLIC ${TESSARON_PUGIXML_SOURCE}/src)
set_target_properties(pugixml PROPERTIES COMPILE_OPTIONS "" COMPILE_WARNING_AS_ERROR OFF)
add_library(pugixml::pugixml ALIAS pugixml)

set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TESSARON_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest names its targets GTest::gtest and so on itself.
foreach(target gtest gtest_main gmock gmock_main)
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "" COMPILE_WARNING_AS_ERROR OFF)
endforeach()
