# The Windows program: the platform layer, the entry and its resources.
enable_language(RC)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
add_library(vantle_platform STATIC
    lib/Tarn.Instances.cpp
    lib/Tarn.System.cpp
    lib/Tarn.Ui.Application.cpp
    lib/Tarn.Ui.Form.cpp
    lib/Tarn.Ui.MessageThread.cpp
    lib/Tarn.Ui.PopupMenu.cpp
    lib/Tarn.Ui.PostedCall.cpp
    lib/Tarn.Ui.TrayIcon.cpp
    lib/Tarn.Ui.TrayShellThread.cpp
    lib/Tarn.Ui.Window.cpp
    lib/Tarn.Windows.cpp
    lib/Tarn.Windows.Accounts.cpp
    lib/Tarn.Windows.FileSecurity.cpp
    lib/Tarn.Windows.KernelObjects.cpp
    lib/Tarn.Windows.LogonTask.cpp
    lib/Tarn.Windows.Processes.cpp
    lib/Tarn.Windows.Shell.cpp
    lib/Tarn.Windows.ThemeApi.cpp)
target_link_libraries(vantle_platform PUBLIC vantle_logic user32 shell32 shlwapi ole32 oleaut32 advapi32 uuid taskschd kernel32)
vantle_warnings(vantle_platform)

add_library(vantle_app STATIC app/AboutBox.cpp app/Commands.cpp app/ConsoleOutput.cpp app/ExitSignal.cpp app/KeyboardHook.cpp app/LogonTaskWorker.cpp app/MainUI.cpp app/NotificationWatch.cpp app/PaletteActivation.cpp
                               app/Texts.cpp app/UserSettings.cpp)
target_include_directories(vantle_app PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_include_directories(vantle_app PUBLIC ${CMAKE_SOURCE_DIR}/res) # the string table's numbers
target_link_libraries(vantle_app PUBLIC vantle_platform)
vantle_warnings(vantle_app)

set(VANTLE_MANIFEST_PATH ${CMAKE_BINARY_DIR}/generated/Vantle.manifest)
set(VANTLE_ICON_PATH ${CMAKE_SOURCE_DIR}/res/Vantle.ico)
configure_file(res/Vantle.manifest.in ${VANTLE_MANIFEST_PATH} @ONLY)
configure_file(res/Version.h.in ${CMAKE_BINARY_DIR}/generated/Version.h @ONLY)
# The commit the About box names: written at configuration, and again before each build
# when HEAD has moved.
set(VANTLE_BUILD_INFO_ARGS -DSOURCE=${CMAKE_SOURCE_DIR} -DOUTPUT=${CMAKE_BINARY_DIR}/generated/BuildInfo.h
    -P ${CMAKE_SOURCE_DIR}/cmake/BuildInfo.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} ${VANTLE_BUILD_INFO_ARGS})
add_custom_target(vantle_build_info COMMAND ${CMAKE_COMMAND} ${VANTLE_BUILD_INFO_ARGS}
                  BYPRODUCTS ${CMAKE_BINARY_DIR}/generated/BuildInfo.h)
add_dependencies(vantle_app vantle_build_info)

# The string table, one file per language; the program's resources include it, and so
# does any test that loads its texts.
file(GLOB VANTLE_STRING_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/lang/*.rc)
set(VANTLE_STRING_DEPENDS ${CMAKE_SOURCE_DIR}/res/Strings.rc ${CMAKE_SOURCE_DIR}/res/StringIds.h ${VANTLE_STRING_FILES})
set_source_files_properties(res/Strings.rc PROPERTIES OBJECT_DEPENDS "${VANTLE_STRING_DEPENDS}")
set_source_files_properties(res/Vantle.rc PROPERTIES
    OBJECT_DEPENDS "${VANTLE_MANIFEST_PATH};${VANTLE_ICON_PATH};${VANTLE_STRING_DEPENDS}")

if(NOT MSVC)
    # Release builds keep only the code and data that are reached.
    add_compile_options($<$<CONFIG:MinSizeRel,Release>:-ffunction-sections> $<$<CONFIG:MinSizeRel,Release>:-fdata-sections>)
endif()

# A Windows program of this project: a wide-character entry; release builds are stripped
# of symbols and of unreached sections.
function(vantle_windows_program target)
    add_executable(${target} WIN32 ${ARGN})
    vantle_warnings(${target})
    if(NOT MSVC)
        target_link_options(${target} PRIVATE -municode $<$<CONFIG:MinSizeRel,Release>:-s;-Wl,--gc-sections>)
    endif()
endfunction()

# Vantle itself; the benchmarks build a second copy without the icon, and the end-to-end
# tests one that trusts any folder to start at logon from. The start at logon is built
# into each program, so only those copies can carry such a setting.
function(vantle_program target)
    vantle_windows_program(${target} ${CMAKE_SOURCE_DIR}/app/Vantle.cpp ${CMAKE_SOURCE_DIR}/app/StartAtLogon.cpp
                           ${CMAKE_SOURCE_DIR}/app/TerminateHandler.cpp ${CMAKE_SOURCE_DIR}/app/LibraryErrors.cpp
                           ${CMAKE_SOURCE_DIR}/res/Vantle.rc)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PRIVATE vantle_app)
endfunction()

vantle_program(Vantle)
