# hizlikdv.exe --apply on a SQLite database under Wine, with the host's ODBC
# drivers registered in four ways. Wine's odbc32 hands connections to the host's
# unixODBC, which reads the drivers from the odbcinst.ini in ODBCSYSINI, or else
# from its own (/etc/odbcinst.ini, where the SQLite driver has its Linux name).
# The program must take the SQLite driver by the name it is installed under and,
# with none, name the Windows installer's in its failure.
#   cmake -DRUNNER=scripts/wine-run -DBUILD=build/windows-x64 -DPROGRAM=hizlikdv.exe -DSQLITE3=sqlite3
#         -DWORK=folder -P sqlitedriver.cmake
# The program runs in the environment of BUILD's tests but for the drivers.
# A script rather than a test program: a Windows program cannot change the Unix
# environment that unixODBC reads, and under Wine a child process inherits it
# from its parent, whatever environment block CreateProcess is given.
cmake_minimum_required(VERSION 3.25)

foreach(variable RUNNER BUILD PROGRAM SQLITE3 WORK)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set (the sqlite3 program: Debian package sqlite3)")
  endif()
endforeach()

set(sqlite_driver "Driver=libsqlite3odbc.so\n")
# Each case: its name, what odbcinst.ini holds (NONE: none, the host's own), and
# whether the change goes through.
set(cases
  "host's own drivers" NONE yes
  "Windows installer's name" "[SQLite3 ODBC Driver]\n${sqlite_driver}" yes
  "Linux name" "[SQLite3]\n${sqlite_driver}" yes
  "no SQLite driver" "[FreeTDS]\nDriver=libtdsodbc.so\n" no)

file(REMOVE_RECURSE "${WORK}")
set(failures 0)
set(index 0)
list(LENGTH cases length)
while(index LESS length)
  list(GET cases ${index} name)
  math(EXPR index "${index} + 1")
  list(GET cases ${index} odbcinst)
  math(EXPR index "${index} + 1")
  list(GET cases ${index} works)
  math(EXPR index "${index} + 1")

  string(MAKE_C_IDENTIFIER "${name}" folder)
  set(folder "${WORK}/${folder}")
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND "${SQLITE3}" "${folder}/dukkan.db"
    "CREATE TABLE grub (kdv TEXT); CREATE TABLE urunler (kdv TEXT);
     INSERT INTO grub VALUES ('8'); INSERT INTO urunler VALUES ('18');"
    RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "${SQLITE3} could not make the database")
  endif()
  # The host's drivers read the database by its Unix path.
  file(WRITE "${folder}/PELTA.dll" "[ayar]\r\nveritabani=1\r\nip=${folder}/dukkan.db\r\n")
  if(odbcinst STREQUAL "NONE")
    set(drivers host)
  else()
    file(WRITE "${folder}/odbcinst.ini" "${odbcinst}")
    set(drivers "${folder}")
  endif()

  execute_process(
    COMMAND "${RUNNER}" --build "${BUILD}" --odbc "${drivers}" "${PROGRAM}" --apply --settings "${folder}/PELTA.dll"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  execute_process(COMMAND "${SQLITE3}" "${folder}/dukkan.db" "SELECT kdv FROM grub UNION ALL SELECT kdv FROM urunler"
    OUTPUT_VARIABLE rates)
  string(REPLACE "\n" " " rates "${rates}")

  set(wrong "")
  if(works)
    if(NOT status EQUAL 0)
      set(wrong "exit status ${status}")
    elseif(NOT out MATCHES "İŞLEMİNİZ YAPILDI")
      set(wrong "no done message")
    elseif(NOT rates STREQUAL "10 20 ")
      set(wrong "rates now ${rates}")
    endif()
  else()
    if(status EQUAL 0)
      set(wrong "exit status 0")
    elseif(NOT "${out}${err}" MATCHES "SQLite3 ODBC Driver")
      set(wrong "the failure does not name the driver")
    elseif(NOT rates STREQUAL "8 18 ")
      set(wrong "rates now ${rates}")
    endif()
  endif()
  if(NOT wrong STREQUAL "")
    math(EXPR failures "${failures} + 1")
    message("FAILED ${name}: ${wrong}\n--- output:\n${out}--- errors:\n${err}")
  else()
    message("ok ${name}")
  endif()
endwhile()

if(failures)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
file(REMOVE_RECURSE "${WORK}")
