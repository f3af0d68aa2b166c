# The Windows program: the platform layer, the entry and its resources.
enable_language(RC)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# The layers above the decisions, each a library that sees only the layers below it:
# the system's calls (lib/windows), the window, form, menu and tray (lib/ui), and the
# program's threads and tray (app/).
add_library(vantle_windows STATIC
    lib/windows/Tarn.System.cpp
    lib/windows/Tarn.Windows.Accounts.cpp
    lib/windows/Tarn.Windows.FileSecurity.cpp
    lib/windows/Tarn.Windows.KernelObjects.cpp
    lib/windows/Tarn.Windows.LogonTask.cpp
    lib/windows/Tarn.Windows.MessageThread.cpp
    lib/windows/Tarn.Windows.Processes.cpp
    lib/windows/Tarn.Windows.Shell.cpp
    lib/windows/Tarn.Windows.ThemeApi.cpp
    lib/windows/Tarn.Windows.cpp)
target_include_directories(vantle_windows PUBLIC lib/windows)
target_link_libraries(vantle_windows PUBLIC vantle_logic user32 shell32 shlwapi ole32 oleaut32 advapi32 uuid taskschd kernel32)
vantle_warnings(vantle_windows)

add_library(vantle_ui STATIC
    lib/ui/Tarn.Instances.cpp
    lib/ui/Tarn.Ui.Application.cpp
    lib/ui/Tarn.Ui.Form.cpp
    lib/ui/Tarn.Ui.PopupMenu.cpp
    lib/ui/Tarn.Ui.PostedCall.cpp
    lib/ui/Tarn.Ui.TrayIcon.cpp
    lib/ui/Tarn.Ui.TrayShellThread.cpp
    lib/ui/Tarn.Ui.Window.cpp)
target_include_directories(vantle_ui PUBLIC lib/ui)
target_link_libraries(vantle_ui PUBLIC vantle_windows)
vantle_warnings(vantle_ui)

# The program's own folders, lowest first: what it says (texts), what it keeps (settings),
# the path of a press (press), the tray (tray), and the commands and start-up (app/).
set(VANTLE_APP_FOLDERS app/texts app/settings app/press app/tray app)
list(TRANSFORM VANTLE_APP_FOLDERS PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE VANTLE_APP_INCLUDES)
set(VANTLE_APP_SOURCES
    app/texts/ConsoleOutput.cpp
    app/texts/Texts.cpp
    app/settings/LogonTaskWorker.cpp
    app/settings/MainWindowMessages.cpp
    app/settings/UserSettings.cpp
    app/press/KeyboardHook.cpp
    app/press/NotificationWatch.cpp
    app/press/PaletteActivation.cpp
    app/press/PressLog.cpp
    app/tray/AboutBox.cpp
    app/tray/MainUI.cpp
    app/Commands.cpp
    app/ExitSignal.cpp)
list(TRANSFORM VANTLE_APP_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
add_library(vantle_app STATIC ${VANTLE_APP_SOURCES})
target_include_directories(vantle_app PUBLIC ${VANTLE_APP_INCLUDES})
target_include_directories(vantle_app PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_include_directories(vantle_app PUBLIC ${CMAKE_SOURCE_DIR}/res) # the string table's numbers
target_link_libraries(vantle_app PUBLIC vantle_ui)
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
    vantle_windows_program(${target} ${CMAKE_SOURCE_DIR}/app/Vantle.cpp ${CMAKE_SOURCE_DIR}/app/settings/StartAtLogon.cpp
                           ${CMAKE_SOURCE_DIR}/app/TerminateHandler.cpp ${CMAKE_SOURCE_DIR}/app/LibraryErrors.cpp
                           ${CMAKE_SOURCE_DIR}/res/Vantle.rc)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PRIVATE vantle_app)
endfunction()

vantle_program(Vantle)
