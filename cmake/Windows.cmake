# The Windows build (toolchain cmake/mingw-w64-x86_64.cmake; `make windows`): the core,
# tessaron-cli, Ethernet_Update in its headless form, the core tests that apply to Windows, and
# a zip package. No Qt: the windows wait for a Qt for Windows build.
target_compile_definitions(tessaron_core PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                                                UNICODE _UNICODE)
target_link_libraries(tessaron_core PUBLIC ws2_32 iphlpapi shell32)

file(GLOB CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp cli/*.h)
add_executable(tessaron-cli ${CLI_SOURCES})
target_link_libraries(tessaron-cli PRIVATE tessaron_core)

# The updater without its window: updater/windows/main.cpp in place of the Qt one.
add_executable(Ethernet_Update updater/windows/main.cpp updater/Headless.cpp updater/Headless.h)
target_include_directories(Ethernet_Update PRIVATE updater)
target_link_libraries(Ethernet_Update PRIVATE tessaron_core)

add_subdirectory(languages)
add_custom_command(OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/MASTER/README.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/MASTER
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/packaging/MASTER/README.txt
            ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/MASTER/README.txt
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/MASTER/README.txt)
add_custom_target(master_readme ALL DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/MASTER/README.txt)

enable_testing()
add_subdirectory(tests/windows ${CMAKE_BINARY_DIR}/tests)

# The portable folder as a zip: tessaron-VERSION-windows-x86_64.zip in the build folder.
set(WINDOWS_PACKAGE tessaron-${PROJECT_VERSION}-windows-x86_64)
set(WINDOWS_STAGE ${CMAKE_BINARY_DIR}/package/${WINDOWS_PACKAGE})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${WINDOWS_PACKAGE}.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${WINDOWS_STAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WINDOWS_STAGE}/MASTER ${WINDOWS_STAGE}/LANGUAGE
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tessaron-cli> $<TARGET_FILE:Ethernet_Update>
            ${WINDOWS_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/MASTER/README.txt
            ${WINDOWS_STAGE}/MASTER
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/README.txt ${WINDOWS_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/LANGUAGE
            ${WINDOWS_STAGE}/LANGUAGE
    COMMAND ${CMAKE_STRIP} ${WINDOWS_STAGE}/tessaron-cli.exe ${WINDOWS_STAGE}/Ethernet_Update.exe
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/${WINDOWS_PACKAGE}.zip
    COMMAND zip -q -r -X ${CMAKE_BINARY_DIR}/${WINDOWS_PACKAGE}.zip ${WINDOWS_PACKAGE}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
    DEPENDS tessaron-cli Ethernet_Update languages master_readme
            ${CMAKE_SOURCE_DIR}/packaging/MASTER/README.txt ${CMAKE_SOURCE_DIR}/packaging/README.txt
    COMMENT "Packing ${WINDOWS_PACKAGE}.zip")
add_custom_target(windows_package ALL DEPENDS ${CMAKE_BINARY_DIR}/${WINDOWS_PACKAGE}.zip)
