# The product's own code (model, engine, library, processor, editor, components), compiled once.

file(GLOB_RECURSE PULSEKIN_CORE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/source/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/*.h")

add_library(pulsekin_core STATIC ${PULSEKIN_CORE_SOURCES})

target_include_directories(pulsekin_core PUBLIC "${CMAKE_SOURCE_DIR}/source")
target_link_libraries(pulsekin_core
    PUBLIC pulsekin_juce
    PRIVATE juce::juce_recommended_warning_flags)

set_target_properties(pulsekin_core PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
