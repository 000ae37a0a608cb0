# Builds the user interface bundle (apps/desktop/dist) with npm; run by the host's build as
#   cmake -DUI_DIR=<apps/desktop> -DNPM=<npm> -P build_ui.cmake
# The packages come from `npm ci` (scripts/setup runs it); without them the build stops and says so.
if(NOT EXISTS "${UI_DIR}/node_modules/.bin/vite")
  message(FATAL_ERROR
    "skarvell: the user interface cannot be built: ${UI_DIR}/node_modules is missing. "
    "Run `bash scripts/setup` (or `npm ci` in apps/desktop) once, then build again.")
endif()
execute_process(COMMAND "${NPM}" run --silent build WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "skarvell: building the user interface (npm run build in apps/desktop) failed")
endif()
