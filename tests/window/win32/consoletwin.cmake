# Fails unless PROGRAM (hizlikdv.com) belongs to the console subsystem and
# WINDOW (hizlikdv.exe) to the window subsystem: the command prompt waits for,
# and takes the status of, a console program only.
#   cmake -DOBJDUMP=... -DPROGRAM=... -DWINDOW=... -P consoletwin.cmake
cmake_minimum_required(VERSION 3.25)

function(subsystem file expected)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${file}")
  endif()
  string(REGEX MATCH "Subsystem[ \t]+0*([0-9]+)" line "${headers}")
  if(NOT CMAKE_MATCH_1 STREQUAL expected)
    message(FATAL_ERROR "${file}: subsystem '${CMAKE_MATCH_1}', expected ${expected}")
  endif()
endfunction()

subsystem(${PROGRAM} 3)  # IMAGE_SUBSYSTEM_WINDOWS_CUI
subsystem(${WINDOW} 2)   # IMAGE_SUBSYSTEM_WINDOWS_GUI
get_filename_component(name ${PROGRAM} NAME)
if(NOT name STREQUAL "hizlikdv.com")
  message(FATAL_ERROR "the console twin is ${name}, not hizlikdv.com")
endif()
