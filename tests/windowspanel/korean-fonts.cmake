# Maps the panel's dialog fonts to NanumGothic in the Wine prefix, where Wine finds the system's
# fonts but knows no Korean face by its Windows name. Run as: cmake -DWINE=<wine> -P korean-fonts.cmake
# Wine reads the command line in the locale's encoding: UTF-8 here, for the Korean names.
set(ENV{LC_ALL} C.UTF-8)
foreach(face 돋움 굴림)
  execute_process(COMMAND ${WINE} reg add "HKCU\\Software\\Wine\\Fonts\\Replacements" /v ${face} /d NanumGothic /f
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not map ${face} to NanumGothic: ${error}")
  endif()
endforeach()
