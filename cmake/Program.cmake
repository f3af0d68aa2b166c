# The Windows program: the platform layer, the entry and its resources.
enable_language(RC)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
add_library(vantle_platform STATIC
    lib/Tarn.Instances.cpp
    lib/Tarn.System.cpp
    lib/Tarn.Ui.Application.cpp
    lib/Tarn.Ui.Form.cpp
    lib/Tarn.Ui.PopupMenu.cpp
    lib/Tarn.Ui.Timer.cpp
    lib/Tarn.Ui.TrayIcon.cpp
    lib/Tarn.Ui.Window.cpp
    lib/Tarn.Windows.cpp
    lib/Tarn.Windows.Shell.cpp
    lib/Tarn.Windows.ThemeApi.cpp)
target_link_libraries(vantle_platform PUBLIC vantle_logic user32 shell32 ole32 oleaut32 uuid kernel32)
vantle_warnings(vantle_platform)

add_library(vantle_app STATIC app/MainUI.cpp)
target_include_directories(vantle_app PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(vantle_app PUBLIC vantle_platform)
vantle_warnings(vantle_app)

set(VANTLE_MANIFEST_PATH ${CMAKE_BINARY_DIR}/generated/Vantle.manifest)
set(VANTLE_ICON_PATH ${CMAKE_SOURCE_DIR}/res/Vantle.ico)
configure_file(res/Vantle.manifest.in ${VANTLE_MANIFEST_PATH} @ONLY)
configure_file(res/Version.h.in ${CMAKE_BINARY_DIR}/generated/Version.h @ONLY)

add_executable(Vantle WIN32 app/Vantle.cpp res/Vantle.rc)
set_source_files_properties(res/Vantle.rc PROPERTIES
    OBJECT_DEPENDS "${VANTLE_MANIFEST_PATH};${VANTLE_ICON_PATH}")
target_include_directories(Vantle PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(Vantle PRIVATE vantle_app)
vantle_warnings(Vantle)
if(NOT MSVC)
    target_link_options(Vantle PRIVATE -municode $<$<CONFIG:MinSizeRel,Release>:-s>)
endif()
