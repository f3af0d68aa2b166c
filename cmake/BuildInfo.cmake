# Writes the commit the sources are at into BuildInfo.h, touching the file only when it
# changes: run at configuration and before each build of the program.
execute_process(COMMAND git rev-parse --short=12 HEAD WORKING_DIRECTORY ${SOURCE}
                OUTPUT_VARIABLE VANTLE_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT VANTLE_COMMIT)
    set(VANTLE_COMMIT unknown)
endif()
configure_file(${SOURCE}/app/BuildInfo.h.in ${OUTPUT} @ONLY)
