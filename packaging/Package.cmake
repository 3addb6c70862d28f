# The portable folder as a .tar.gz: `cmake --build --preset release --target package`.
# The folder holds the executables, MASTER, LANGUAGE with the shipped languages, a README for
# the user, the menu entry with its icon and the script that registers it.
set(PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS tessaron tessaron-cli RUNTIME DESTINATION .)
install(TARGETS tessaron_report_pdf LIBRARY DESTINATION .)
# The updater, where this tree builds it.
if(TARGET Ethernet_Update)
    install(TARGETS Ethernet_Update RUNTIME DESTINATION .)
endif()
install(DIRECTORY DESTINATION MASTER)
install(FILES ${PACKAGING_DIR}/MASTER/README.txt DESTINATION MASTER)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/languages/ DESTINATION LANGUAGE
    FILES_MATCHING PATTERN "*.lng" PATTERN "*.bmp")
install(FILES ${PACKAGING_DIR}/README.txt ${PACKAGING_DIR}/orvane-tessaron.desktop
    DESTINATION .)
install(PROGRAMS ${PACKAGING_DIR}/install-desktop-entry.sh DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/logo.svg DESTINATION . RENAME tessaron.svg)

# The same icon as a 64-pixel PNG, the form the menu's icon tool takes.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/tessaron.png
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:render_icons> --png ${CMAKE_BINARY_DIR}/generated/tessaron.png
            ${PROJECT_SOURCE_DIR}/resources/icons/logo.svg 64
    DEPENDS render_icons ${PROJECT_SOURCE_DIR}/resources/icons/logo.svg
    COMMENT "Drawing the program's icon")
add_custom_target(program_icon ALL DEPENDS ${CMAKE_BINARY_DIR}/generated/tessaron.png)
install(FILES ${CMAKE_BINARY_DIR}/generated/tessaron.png DESTINATION .)

# The same README in the build's workspace, where the program makes MASTER at its first start.
add_custom_command(OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/MASTER/README.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/MASTER
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PACKAGING_DIR}/MASTER/README.txt
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/MASTER/README.txt
    DEPENDS ${PACKAGING_DIR}/MASTER/README.txt)
add_custom_target(master_readme ALL DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/MASTER/README.txt)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME tessaron)
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configurator of the SW40217 DALI / Modbus gateway")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tessaron-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build;/\\\\.git/")
include(CPack)
