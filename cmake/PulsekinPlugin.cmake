# The plug-in formats: thin wrappers around the core library.

# The LV2 identity hosts store in their sessions; it must not depend on where the bundle is installed.
set(PULSEKIN_LV2_URI "https://marrowfield.example/plugins/pulsekin")

set(PULSEKIN_FORMATS VST3 Standalone)
if(PULSEKIN_BUILD_LV2 AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND PULSEKIN_FORMATS LV2)
endif()

juce_add_plugin(Pulsekin
    PRODUCT_NAME "Pulsekin"
    PLUGIN_NAME "Pulsekin"
    COMPANY_NAME "Marrowfield"
    COMPANY_WEBSITE "https://marrowfield.example"
    COMPANY_EMAIL "support@marrowfield.example"
    DESCRIPTION "MIDI groove generator"
    VERSION "1.0.0"
    PLUGIN_MANUFACTURER_CODE Manu
    PLUGIN_CODE Mg3s
    FORMATS ${PULSEKIN_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT TRUE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx
    LV2URI "${PULSEKIN_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(Pulsekin PUBLIC
    # Hosts must see no parameters at all, not the wrapper's emulated MIDI-controller parameters.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0)

target_link_libraries(Pulsekin PUBLIC pulsekin_core)

# A MIDI effect needs no audio input: the Standalone app opens its audio device for output only,
# so it neither asks for a microphone nor shows the "input muted" banner. The plug-in formats keep
# the buses the host sees.
if(TARGET Pulsekin_Standalone)
    target_compile_definitions(Pulsekin_Standalone PRIVATE "JucePlugin_PreferredChannelConfigurations={0,2}")
endif()

# The host's factory call lives in the plug-in's shared code: the target's own source, whatever
# JUCE puts there (JUCE 8 puts none).
target_sources(Pulsekin PRIVATE "${PROJECT_SOURCE_DIR}/source/processor/PluginEntry.cpp")
pulsekin_plugin_uses_shared_juce(Pulsekin)

# Some JUCE packages (Debian's among them) define JucePlugin_LV2URI as the plug-in's name before the
# generated LV2 defines are read, which makes the URI a relative one. Defining it here wins everywhere.
if(TARGET Pulsekin_LV2)
    target_compile_definitions(Pulsekin_LV2 PRIVATE "JucePlugin_LV2URI=\"${PULSEKIN_LV2_URI}\"")
    target_compile_definitions(Pulsekin PRIVATE "JucePlugin_LV2URI=\"${PULSEKIN_LV2_URI}\"")
    # After JUCE's own step that writes the bundle's Turtle files: the author's address as mailto:.
    add_custom_command(TARGET Pulsekin_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:Pulsekin_LV2>"
                -P "${PROJECT_SOURCE_DIR}/cmake/PulsekinLv2MailtoFix.cmake"
        VERBATIM)
endif()

set(PULSEKIN_VST3_BUNDLE "${PROJECT_BINARY_DIR}/Pulsekin_artefacts/$<CONFIG>/VST3/Pulsekin.vst3")
