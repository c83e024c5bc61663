# Writes the manual page of plateforge-cli from its own --help texts, so the
# page never drifts from the program: help2man turns the command list into the
# page's synopsis and description, and every command's --help becomes a
# subsection of COMMANDS.
#   cmake -DCLI=path/to/plateforge-cli -DHELP2MAN=path -DOUT=plateforge-cli.1 -P ManPage.cmake

execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE list RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed")
endif()

# roff takes a backslash as an escape and a leading dot or quote as a request.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(include "[COMMANDS]\n")
string(REGEX MATCHALL "\n  [a-z][a-z-]+ " lines "${list}")
foreach(line ${lines})
  string(STRIP "${line}" command)
  execute_process(COMMAND ${CLI} ${command} --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${command} --help failed")
  endif()
  roff_text("${usage}" usage)
  string(APPEND include ".SS ${command}\n.nf\n${usage}.fi\n")
endforeach()
get_filename_component(dir ${OUT} DIRECTORY)
file(WRITE ${dir}/plateforge-cli.h2m "${include}")

execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr
          --name "prepare photo-album page templates and spreads without a window"
          --include ${dir}/plateforge-cli.h2m --output ${OUT} ${CLI}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${CLI}")
endif()
