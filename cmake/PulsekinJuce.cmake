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
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # The tests and the demo load the built bundle as a host would.
        JUCE_PLUGINHOST_VST3=1
        JUCE_VST3_CAN_REPLACE_VST2=0)

# No splash screen (the product is GPL). JUCE 8 has none and warns about the setting in every file
# it compiles, so it is given only to JUCE versions before 8, which still read it.
if(PULSEKIN_JUCE_VERSION VERSION_LESS 8)
    target_compile_definitions(pulsekin_juce PUBLIC JUCE_DISPLAY_SPLASH_SCREEN=0)
endif()

# FLAC / Ogg / Vorbis: the system's libraries where the platform has them, JUCE's bundled copies
# elsewhere. Debian's JUCE ships without the bundled copies, so there they are required; with a
# JUCE source tree on Linux they are used when pkg-config finds them (a smaller plug-in, and the
# distribution's security updates); Windows and macOS have no system codecs, so they get JUCE's.
set(PULSEKIN_SYSTEM_CODECS OFF)
if(PULSEKIN_SYSTEM_JUCE)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(PULSEKIN_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
    set(PULSEKIN_SYSTEM_CODECS ON)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(PULSEKIN_CODECS QUIET IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
        set(PULSEKIN_SYSTEM_CODECS ${PULSEKIN_CODECS_FOUND})
    endif()
endif()
if(PULSEKIN_SYSTEM_CODECS)
    target_compile_definitions(pulsekin_juce PUBLIC JUCE_INCLUDE_FLAC_CODE=0 JUCE_INCLUDE_OGGVORBIS_CODE=0)
    target_link_libraries(pulsekin_juce PUBLIC PkgConfig::PULSEKIN_CODECS)
    message(STATUS "Pulsekin: FLAC, Ogg and Vorbis from the system")
else()
    message(STATUS "Pulsekin: FLAC, Ogg and Vorbis from JUCE's bundled copies")
endif()

# PNG / JPEG: the system's libraries on Linux with any JUCE (Debian's JUCE has no bundled copies; a
# JUCE source tree's copies would be embedded libraries a distribution refuses), JUCE's elsewhere.
if(PULSEKIN_SYSTEM_JUCE AND TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(pulsekin_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(PULSEKIN_IMAGES REQUIRED IMPORTED_TARGET libpng libjpeg)
    target_link_libraries(pulsekin_juce PUBLIC PkgConfig::PULSEKIN_IMAGES)
    if(NOT PULSEKIN_SYSTEM_JUCE)
        target_compile_definitions(pulsekin_juce PUBLIC JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0)
    endif()
endif()

# JUCE's headers are a library's: their own warnings are JUCE's business, ours are ours.
target_include_directories(pulsekin_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:pulsekin_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(pulsekin_juce INTERFACE
    $<TARGET_PROPERTY:pulsekin_juce,COMPILE_DEFINITIONS>)

set_target_properties(pulsekin_juce PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# The instrumented trees (sanitizers, fuzzing) compile each module's one large translation unit
# with the sanitizer's instrumentation, where optimising the windowing and plug-in hosting modules
# their checks barely run costs most of the tree's build time. Those modules can be named here to
# be built unoptimised (still instrumented); the normal build never sets this.
set(PULSEKIN_UNOPTIMISED_JUCE_MODULES "" CACHE STRING "JUCE modules compiled with -O0 (instrumented trees only)")
foreach(module IN LISTS PULSEKIN_UNOPTIMISED_JUCE_MODULES)
    get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
    # A JUCE source tree gives its paths as build/install generator expressions; the build path is the file.
    list(TRANSFORM module_sources REPLACE "^\\$<BUILD_INTERFACE:([^>]*)>\\$<INSTALL_INTERFACE:[^>]*>" "\\1")
    list(FILTER module_sources INCLUDE REGEX "/${module}/${module}[^/]*\\.(c|cpp)$")
    set_source_files_properties(${module_sources} PROPERTIES COMPILE_OPTIONS -O0)
endforeach()
