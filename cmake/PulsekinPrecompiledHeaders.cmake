# Nearly every file includes JUCE's module headers, whose parsing is most of what compiling one of
# our files costs; targets of many files parse them once instead. A build that must see each file's
# own includes (checking that every file names what it uses) can turn this off.
option(PULSEKIN_PRECOMPILE_HEADERS "Precompile JUCE's (and the test frameworks') headers for targets of many files" ON)

function(pulsekin_precompile_headers target)
    if(NOT PULSEKIN_PRECOMPILE_HEADERS)
        return()
    endif()
    # juce_audio_utils brings every module the code uses.
    target_precompile_headers(${target} PRIVATE <juce_audio_utils/juce_audio_utils.h> ${ARGN})
endfunction()
