# regsvr32 registers the module and every key and value of the control's registration reads back
# as the table below says; registering twice changes nothing; regsvr32 /u takes every key out,
# and unregistering what is not registered succeeds too. Run as:
#   cmake -DWINE=wine -DMODULE=<the .ocx> -DWORK=<a scratch folder> -DPLATFORM=win64 -P registration-test.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable WINE MODULE WORK PLATFORM)
  if(NOT ${variable})
    message(FATAL_ERROR "registration-test.cmake: ${variable} is not set")
  endif()
endforeach()

# The module under a folder whose long name has no 8.3 form of its own, so that the short path
# the registry must hold differs from the long one.
set(folder "${WORK}/module with a long folder name")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${MODULE}" "${folder}/VelkanFileSearch.ocx")

# A program's output through a file: the Wine server a program starts outlives it by seconds and
# would hold a pipe, and this script with it, open until it ends.
function(wine_output out)
  execute_process(COMMAND ${WINE} ${ARGN} OUTPUT_FILE "${WORK}/output.txt" ERROR_FILE /dev/null
                  RESULT_VARIABLE result)
  file(READ "${WORK}/output.txt" output)
  string(REPLACE "\r" "" output "${output}")
  set(${out} "${output}" PARENT_SCOPE)
  set(${out}_RESULT "${result}" PARENT_SCOPE)
endfunction()

wine_output(long_path winepath -w "${folder}/VelkanFileSearch.ocx")
string(STRIP "${long_path}" long_path)
wine_output(short_path winepath -s "${long_path}")
string(STRIP "${short_path}" short_path)
if(long_path STREQUAL "" OR short_path STREQUAL "" OR short_path STREQUAL long_path)
  message(FATAL_ERROR "no short path to expect: long '${long_path}', short '${short_path}'")
endif()

set(control "HKCR\\CLSID\\{10EEDD5D-AA9F-49F7-A47B-CEE1C3DDA811}")
set(page "HKCR\\CLSID\\{50CCCA16-8FF6-4AA6-967A-A6AFBD6B454E}")
set(progid "HKCR\\VELKANFILESEARCH.VelkanFileSearchCtrl.1")
set(library "HKCR\\TypeLib\\{FEB0DC15-38F5-4C7D-B9EA-7DCAF6D9688A}")
set(dispatch "HKCR\\Interface\\{DBA15B8D-D287-4DE0-9D7A-09AA69B94BB7}")
set(events "HKCR\\Interface\\{6CFBF7E7-94FA-4EA6-8928-ED19F62F9896}")

# key | value name ("" for the default value) | data
set(expected
  "${progid}||VelkanFileSearch Control"
  "${progid}\\CLSID||{10EEDD5D-AA9F-49F7-A47B-CEE1C3DDA811}"
  "${control}||VelkanFileSearch Control"
  "${control}\\ProgID||VELKANFILESEARCH.VelkanFileSearchCtrl.1"
  "${control}\\InprocServer32||${short_path}"
  "${control}\\InprocServer32|ThreadingModel|Apartment"
  "${control}\\ToolboxBitmap32||${short_path}, 1"
  "${control}\\MiscStatus||0"
  "${control}\\MiscStatus\\1||131473"
  "${control}\\Control||"
  "${control}\\TypeLib||{FEB0DC15-38F5-4C7D-B9EA-7DCAF6D9688A}"
  "${control}\\Version||1.0"
  "${page}||VelkanFileSearch Property Page"
  "${page}\\InprocServer32||${short_path}"
  # The type library, as the system records it, and the two interfaces it describes.
  "${library}\\1.0||VelkanFileSearch ActiveX Control module"
  "${library}\\1.0\\409\\${PLATFORM}||${long_path}"
  "${dispatch}||_DVelkanFileSearch"
  "${dispatch}\\TypeLib||{FEB0DC15-38F5-4C7D-B9EA-7DCAF6D9688A}"
  "${events}||_DVelkanFileSearchEvents"
  "${events}\\TypeLib||{FEB0DC15-38F5-4C7D-B9EA-7DCAF6D9688A}"
)
# The page has no ProgID and no threading model.
set(page_progid "HKCR\\VELKANFILESEARCH.VelkanFileSearchPropPage.1")
set(unexpected "${page}\\InprocServer32|ThreadingModel")
set(roots "${progid}" "${control}" "${page}" "${page_progid}" "${library}" "${dispatch}" "${events}")

set(faults 0)
# A function, not a macro: a macro would read the backslashes of the keys as escapes.
function(fault text)
  message(SEND_ERROR "${text}")
  math(EXPR counted "${faults} + 1")
  set(faults ${counted} PARENT_SCOPE)
endfunction()

# Every value under the roots as "key|name|data" (name empty for the default value), read with
# one reg query a root; the roots that are not there in missing_roots.
function(read_registry out)
  set(values "")
  set(missing "")
  foreach(root IN LISTS roots)
    wine_output(listing reg query "${root}" /s)
    if(NOT listing_RESULT EQUAL 0)
      list(APPEND missing "${root}")
      continue()
    endif()
    string(REPLACE ";" "," listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      if(line MATCHES "^HKEY_CLASSES_ROOT(.*)$")
        set(key "HKCR${CMAKE_MATCH_1}")
      elseif(line MATCHES "^    (.+)    REG_SZ    (.*)$")
        set(name "${CMAKE_MATCH_1}")
        if(name STREQUAL "(Default)")
          set(name "")
        endif()
        list(APPEND values "${key}|${name}|${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
  set(missing_roots "${missing}" PARENT_SCOPE)
endfunction()

function(register)
  wine_output(ignored regsvr32 /s ${ARGN} "${long_path}")
  if(NOT ignored_RESULT EQUAL 0)
    message(SEND_ERROR "regsvr32 /s ${ARGN} failed: ${ignored_RESULT}")
  endif()
endfunction()

register()
register()
read_registry(found)
foreach(entry IN LISTS expected)
  if(NOT entry IN_LIST found)
    string(REGEX REPLACE "\\|[^|]*$" "" value "${entry}")
    set(shown "")
    foreach(candidate IN LISTS found)
      if(candidate MATCHES "^(.*)\\|[^|]*$" AND CMAKE_MATCH_1 STREQUAL value)
        set(shown "${candidate}")
      endif()
    endforeach()
    fault("expected ${entry}, found '${shown}'")
  endif()
endforeach()
if(NOT page_progid IN_LIST missing_roots)
  fault("${page_progid} should not be there")
endif()
foreach(entry IN LISTS unexpected)
  foreach(candidate IN LISTS found)
    string(FIND "${candidate}|" "${entry}|" at)
    if(at EQUAL 0)
      fault("${candidate} should not be there")
    endif()
  endforeach()
endforeach()

register(/u)
read_registry(found)
list(LENGTH missing_roots missing_count)
list(LENGTH roots root_count)
if(NOT missing_count EQUAL root_count)
  fault("still there after unregistering: '${found}' (removed only '${missing_roots}')")
endif()
register(/u)

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} registry entries differ")
endif()
message(STATUS "${short_path}: every entry registered and removed")
