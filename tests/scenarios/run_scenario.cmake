# Runs one replay script and checks its exit code against its "# exit: N" line.
file(STRINGS ${SCRIPT} exit_line REGEX "^# exit: [0-9]+")
set(expected 0)
if(exit_line)
  string(REGEX REPLACE "^# exit: ([0-9]+).*" "\\1" expected "${exit_line}")
endif()
# Scripts write their files relative to OUTDIR through the @OUT@ placeholder.
file(READ ${SCRIPT} text)
string(REPLACE "@OUT@" "${OUTDIR}" text "${text}")
get_filename_component(name ${SCRIPT} NAME_WE)
set(prepared ${OUTDIR}/${name}.prepared.replay)
file(WRITE ${prepared} "${text}")
execute_process(COMMAND ${DRIVER} ${prepared} WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${code}" STREQUAL "${expected}")
  message(FATAL_ERROR "exit code ${code}, expected ${expected}\n--- stderr\n${err}\n--- stdout (tail)\n${out}")
endif()
message(STATUS "exit code ${code} as expected")
