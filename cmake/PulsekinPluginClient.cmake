# pulsekin_plugin_uses_shared_juce(<target>): a juce_add_plugin target takes its JUCE modules from
# pulsekin_juce, so JUCE is compiled once for every plug-in the build makes.
#
# Newer JUCE (8) links its whole plug-in client module into a plug-in's shared code, and with it
# every module that module depends on: those would be compiled a second time there, beside
# pulsekin_juce, and the plug-in would carry two JUCE builds. This keeps only the client module's
# own sources and settings in the shared code; the modules come from pulsekin_juce, as everywhere
# else. JUCE 7 links only the client's utility sources, which this leaves alone. The shared code
# must have a source of its own (JUCE 8's client module carries none: the format wrappers live in
# the per-format juce_audio_plugin_client_<format> targets), so the caller adds one.
function(pulsekin_plugin_uses_shared_juce target)
    if(NOT TARGET pulsekin_plugin_client)
        foreach(client juce::juce_audio_plugin_client juce_audio_plugin_client)
            if(TARGET ${client} AND NOT TARGET pulsekin_plugin_client)
                add_library(pulsekin_plugin_client INTERFACE)
                foreach(property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS
                                 INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_FEATURES)
                    get_target_property(value ${client} ${property})
                    if(value)
                        set_property(TARGET pulsekin_plugin_client PROPERTY ${property} "${value}")
                    endif()
                endforeach()
                target_link_libraries(pulsekin_plugin_client INTERFACE pulsekin_juce)
            endif()
        endforeach()
    endif()

    # What the shared code links, and what it passes on to the format targets (a static library's
    # private links travel on as $<LINK_ONLY:...>).
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(links ${target} ${property})
        if(NOT links)
            continue()
        endif()
        foreach(client juce::juce_audio_plugin_client juce_audio_plugin_client)
            list(TRANSFORM links REPLACE "^${client}$" pulsekin_plugin_client)
            list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:${client}>$" "$<LINK_ONLY:pulsekin_plugin_client>")
        endforeach()
        set_property(TARGET ${target} PROPERTY ${property} "${links}")
    endforeach()
endfunction()
