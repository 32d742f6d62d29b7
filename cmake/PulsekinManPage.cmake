# Writes pulsekin-groove's man page from its own --help texts (help2man, with every subcommand's
# help as a section), compressed as Debian wants man pages.
#   -DCLI=<pulsekin-groove> -DHELP2MAN=<help2man> -DGZIP=<gzip> -DOUT=<page.1.gz>
set(include_file "${OUT}.include")
set(sections "[DESCRIPTION]\nEach subcommand has its own options; they are listed under SUBCOMMANDS.\n\n[SUBCOMMANDS]\n")
foreach(subcommand list extract apply render)
    execute_process(COMMAND "${CLI}" ${subcommand} --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${CLI} ${subcommand} --help failed")
    endif()
    string(REPLACE "\\" "\\e" help "${help}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
    string(APPEND sections ".SS ${subcommand}\n.nf\n${help}.fi\n")
endforeach()
string(APPEND sections "\n[ENVIRONMENT]\n.TP\n.B PULSEKIN_PRESETS_ROOT\nAn absolute folder to keep the preset library in instead of ~/.config/Pulsekin/Presets.\n\n[SEE ALSO]\n.BR pulsekin (1)\n")
file(WRITE "${include_file}" "${sections}")

get_filename_component(page "${OUT}" NAME_WLE)
get_filename_component(folder "${OUT}" DIRECTORY)
execute_process(COMMAND "${HELP2MAN}" --no-info --section 1 --name "Pulsekin's grooves on the command line"
                        --include "${include_file}" --output "${folder}/${page}" "${CLI}"
                RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
    message(FATAL_ERROR "help2man failed: ${error}")
endif()
execute_process(COMMAND "${GZIP}" -9nf "${folder}/${page}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip failed")
endif()
