# The layers of the code, and the folders each may include from (besides system and library
# headers, which are included with <...>):
#   platform < state < gameplay < frontend, online < content < app
# frontend and online stand side by side: neither includes the other.
#
#   cmake -DROOT=<source dir> -DREPORT=<file> -P CheckLayers.cmake
#
# Writes every include that reaches up a layer to REPORT, one line each ("file:line: ..."), and
# prints the same lines; an empty REPORT is a pass.
cmake_minimum_required(VERSION 3.22)

set(allowed_platform platform)
set(allowed_state platform state)
set(allowed_gameplay platform state gameplay)
set(allowed_frontend platform state gameplay frontend)
set(allowed_online platform state gameplay online)
set(allowed_content platform state gameplay frontend online content)
set(allowed_app platform state gameplay frontend online content app)

set(report "")
foreach(layer platform state gameplay frontend online content app)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  list(SORT files)
  string(JOIN " " below ${allowed_${layer}})
  foreach(file ${files})
    file(READ ${ROOT}/${file} rest)
    set(line 1)
    while(TRUE)
      string(REGEX MATCH "#[ \t]*include[ \t]*\"[^\"\n]*\"" found "${rest}")
      if(NOT found)
        break()
      endif()
      string(FIND "${rest}" "${found}" at)
      string(SUBSTRING "${rest}" 0 ${at} before)
      string(REGEX MATCHALL "\n" breaks "${before}")
      list(LENGTH breaks count)
      math(EXPR line "${line} + ${count}")
      string(LENGTH "${found}" length)
      math(EXPR after "${at} + ${length}")
      string(SUBSTRING "${rest}" ${after} -1 rest)
      # Only a directive that opens its line (not one quoted in a comment).
      if(NOT (before STREQUAL "" OR before MATCHES "\n[ \t]*$" OR before MATCHES "^[ \t]+$"))
        continue()
      endif()
      string(REGEX REPLACE ".*\"([^\"]*)\"" "\\1" header "${found}")
      set(top "")
      if(header MATCHES "/")
        string(REGEX REPLACE "/.*" "" top "${header}")
      endif()
      list(FIND allowed_${layer} "${top}" ok)
      if(ok EQUAL -1)
        string(APPEND report
          "${file}:${line}: includes \"${header}\", but ${layer}/ may include only from ${below}\n")
      endif()
    endwhile()
  endforeach()
endforeach()

file(WRITE ${REPORT} "${report}")
if(report)
  string(STRIP "${report}" shown)
  message(NOTICE "${shown}")
endif()
