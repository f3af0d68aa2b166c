# The maker's two web pages. Only plain https addresses on a bare host name are taken, so
# nothing but a web page can be opened from the menu, and the addresses stand in C++
# literals as they are.
set(VANTLE_HOME_URL "https://www.tarn.example/" CACHE STRING "Page opened by \"Visit website\"")
set(VANTLE_SUPPORT_URL "https://support.tarn.example/support/" CACHE STRING "Page opened by \"Support\"")

set(_vantle_host "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*")
if(NOT VANTLE_HOME_URL MATCHES "^https://${_vantle_host}/$")
    message(FATAL_ERROR "VANTLE_HOME_URL must be an https address with the path \"/\", "
                        "such as https://www.tarn.example/ (got \"${VANTLE_HOME_URL}\")")
endif()
if(NOT VANTLE_SUPPORT_URL MATCHES "^https://${_vantle_host}/support/$")
    message(FATAL_ERROR "VANTLE_SUPPORT_URL must be an https address with the path \"/support/\", "
                        "such as https://support.tarn.example/support/ (got \"${VANTLE_SUPPORT_URL}\")")
endif()

configure_file(${CMAKE_SOURCE_DIR}/app/Settings.h.in ${CMAKE_BINARY_DIR}/generated/VantleSettings.h @ONLY)
