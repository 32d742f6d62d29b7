# Run after the LV2 bundle's Turtle files are generated: JUCE writes the author's e-mail address as
# a bare IRI (foaf:mbox <support@...>), which hosts resolve against the bundle's folder and show as
# a file path. An e-mail address is a mailto: URI. Usage: cmake -DBUNDLE=<bundle folder> -P <this file>
file(GLOB turtle_files "${BUNDLE}/*.ttl")
foreach(turtle IN LISTS turtle_files)
    file(READ "${turtle}" text)
    string(REGEX REPLACE "foaf:mbox <([^:<>]+@[^<>]+)>" "foaf:mbox <mailto:\\1>" fixed "${text}")
    if(NOT fixed STREQUAL text)
        file(WRITE "${turtle}" "${fixed}")
    endif()
endforeach()
