# A script host's round trip: regsvr32 registers the module, Windows Script Host runs
# roundtrip.js (which makes the control by its ProgID and writes and reads its properties), and
# what it prints must be what automation gives. Run as:
#   cmake -DWINE=wine -DMODULE=<the .ocx> -DSCRIPT=roundtrip.js -DWORK=<a scratch folder> -P jscript-test.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable WINE MODULE SCRIPT WORK)
  if(NOT ${variable})
    message(FATAL_ERROR "jscript-test.cmake: ${variable} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND ${WINE} regsvr32 /s "${MODULE}" RESULT_VARIABLE registered)
if(NOT registered EQUAL 0)
  message(FATAL_ERROR "regsvr32 failed: ${registered}")
endif()
# The script host takes a Windows path. Output goes through files: the Wine server outlives the
# program and would hold a pipe open.
execute_process(COMMAND ${WINE} winepath -w "${SCRIPT}" OUTPUT_FILE "${WORK}/path.txt" ERROR_QUIET)
file(READ "${WORK}/path.txt" script_path)
string(STRIP "${script_path}" script_path)
execute_process(COMMAND ${WINE} cscript //nologo "${script_path}" OUTPUT_FILE "${WORK}/output.txt"
                ERROR_FILE "${WORK}/errors.txt" RESULT_VARIABLE ran)
execute_process(COMMAND ${WINE} regsvr32 /u /s "${MODULE}")
file(READ "${WORK}/output.txt" output)
file(READ "${WORK}/errors.txt" errors)
string(REPLACE "\r" "" output "${output}")
message(STATUS "cscript printed:\n${output}")

set(expected
"param = \\uD30C\\uB77C\\uBBF8\\uD130 (string)
search = 12 (string)
banWord = 1.5 (string)
SearchBanWord = -1 (string)
replaceParam = 0 (string)
search = 1E+21 (string)
banWord = -1E-06 (string)
replaceParam = a?b (string)
methods called
")
if(NOT ran EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "cscript exited with ${ran}; expected:\n${expected}\nerrors:\n${errors}")
endif()
