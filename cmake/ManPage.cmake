# Writes the manual page of tallyrate-cli with help2man: its --help and --version, the usage of
# every command (from "tallyrate-cli COMMAND --help") and the hand-written sections of INCLUDE.
# Arguments: CLI (the program), HELP2MAN, INCLUDE, WORK (a scratch file), OUT.
execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE overview RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CLI} --help failed")
endif()
# The commands are the indented words under "Commands:".
string(REGEX MATCH "Commands:\n(.*)\n\n" block "${overview}")
string(REGEX MATCHALL "\n  ([a-z]+)" lines "\n${CMAKE_MATCH_1}")
set(sections "[COMMANDS]\n")
foreach(line ${lines})
    string(STRIP "${line}" command)
    execute_process(COMMAND "${CLI}" ${command} --help OUTPUT_VARIABLE usage)
    # roff: a backslash is written \e, a minus \- (a bare one is a hyphen), and a line may not
    # open with a dot or a quote.
    string(REPLACE "\\" "\\e" usage "${usage}")
    string(REPLACE "-" "\\-" usage "${usage}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
    string(APPEND sections ".SS ${command}\n.nf\n${usage}.fi\n")
endforeach()
file(READ "${INCLUDE}" written)
file(WRITE "${WORK}" "${sections}\n${written}")
execute_process(COMMAND "${HELP2MAN}" --no-info --no-discard-stderr
    "--name=loan and mortgage computations from the command line"
    "--include=${WORK}" "--output=${OUT}" "${CLI}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed: ${result}")
endif()
