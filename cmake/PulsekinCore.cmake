# The product's own code (model, engine, library, processor, editor, components), compiled once.

# The factory grooves travel inside the plug-in as named resources ("_12BitClassic51_mid", ...).
file(GLOB PULSEKIN_FACTORY_GROOVES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/factory_grooves/*.mid")
juce_add_binary_data(pulsekin_factory_grooves
    NAMESPACE FactoryGrooveData
    HEADER_NAME FactoryGrooveData.h
    SOURCES ${PULSEKIN_FACTORY_GROOVES})

file(GLOB_RECURSE PULSEKIN_CORE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/*.cpp"
    "${PROJECT_SOURCE_DIR}/source/*.h")

# The host's factory call belongs to the plug-in itself, not to the library the tests link.
list(FILTER PULSEKIN_CORE_SOURCES EXCLUDE REGEX "/source/processor/PluginEntry\\.cpp$")

add_library(pulsekin_core STATIC ${PULSEKIN_CORE_SOURCES})

# Our own code's warnings: JUCE's recommended set, and what JUCE 8's set adds to JUCE 7's, so a
# build against either JUCE reports the same.
add_library(pulsekin_warnings INTERFACE)
target_link_libraries(pulsekin_warnings INTERFACE juce::juce_recommended_warning_flags)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(pulsekin_warnings INTERFACE -Wfloat-equal)
endif()

target_include_directories(pulsekin_core PUBLIC "${PROJECT_SOURCE_DIR}/source")
pulsekin_precompile_headers(pulsekin_core)
target_link_libraries(pulsekin_core
    PUBLIC pulsekin_juce
    PRIVATE pulsekin_factory_grooves pulsekin_warnings)

# Keys the plug-in window does not use are handed to the host's window (X11 on Linux).
if(CMAKE_SYSTEM_NAME MATCHES "Linux|BSD")
    find_package(X11 REQUIRED)
    target_link_libraries(pulsekin_core PRIVATE X11::X11)
endif()

set_target_properties(pulsekin_core PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
