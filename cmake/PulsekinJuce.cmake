# JUCE's modules compiled once into one static library shared by the plug-in, tests, benchmarks and tools.
# The modules are INTERFACE libraries carrying their sources, so they are linked privately here and only
# their include paths and definitions are re-exported.

add_library(pulsekin_juce STATIC)

target_link_libraries(pulsekin_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(pulsekin_juce
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # The tests and the demo load the built bundle as a host would.
        JUCE_PLUGINHOST_VST3=1
        JUCE_VST3_CAN_REPLACE_VST2=0)

if(PULSEKIN_SYSTEM_JUCE)
    # Debian's JUCE ships without the bundled codecs: use the system FLAC / Vorbis / Ogg libraries.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(PULSEKIN_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
    target_compile_definitions(pulsekin_juce PUBLIC JUCE_INCLUDE_FLAC_CODE=0 JUCE_INCLUDE_OGGVORBIS_CODE=0)
    target_link_libraries(pulsekin_juce PUBLIC PkgConfig::PULSEKIN_CODECS)
    # ...and the system PNG / JPEG libraries.
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(pulsekin_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    else()
        pkg_check_modules(PULSEKIN_IMAGES REQUIRED IMPORTED_TARGET libpng libjpeg)
        target_link_libraries(pulsekin_juce PUBLIC PkgConfig::PULSEKIN_IMAGES)
    endif()
endif()

target_include_directories(pulsekin_juce INTERFACE
    $<TARGET_PROPERTY:pulsekin_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(pulsekin_juce INTERFACE
    $<TARGET_PROPERTY:pulsekin_juce,COMPILE_DEFINITIONS>)

set_target_properties(pulsekin_juce PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
