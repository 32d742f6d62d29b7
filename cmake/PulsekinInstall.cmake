# What `cmake --install` puts where (GNUInstallDirs; CMAKE_INSTALL_PREFIX and DESTDIR as usual), and
# the Debian package CPack builds from the same rules. The product only: the plug-in bundles, the
# Standalone app, pulsekin-groove and their desktop files; nothing from tests, benchmarks or tools
# for developers.
include(GNUInstallDirs)

set(PULSEKIN_ARTEFACTS "${PROJECT_BINARY_DIR}/Pulsekin_artefacts/$<CONFIG>")

# Hosts scan <prefix>/lib/vst3 and <prefix>/lib/lv2 (not the multiarch library folder).
install(DIRECTORY "${PULSEKIN_ARTEFACTS}/VST3/Pulsekin.vst3" DESTINATION lib/vst3
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(TARGET Pulsekin_LV2)
    install(DIRECTORY "${PULSEKIN_ARTEFACTS}/LV2/Pulsekin.lv2" DESTINATION lib/lv2
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
            DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
# "Pulsekin" would sit beside other programs in bin; the command is lower case, as Linux programs are.
install(PROGRAMS "$<TARGET_FILE:Pulsekin_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME "pulsekin${CMAKE_EXECUTABLE_SUFFIX}")
install(TARGETS pulsekin_groove RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The bundles and the renamed app are copied, not installed as targets: stripped on --strip, and in
# release builds always (CPack's packaging install asks for no stripping of libraries).
install(CODE "set(PULSEKIN_STRIP \"${CMAKE_STRIP}\")\nset(PULSEKIN_BINDIR \"${CMAKE_INSTALL_BINDIR}\")")
install(CODE [[
    if(PULSEKIN_STRIP AND (CMAKE_INSTALL_DO_STRIP OR CMAKE_INSTALL_CONFIG_NAME MATCHES "^(Release|MinSizeRel)$"))
        set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        foreach(binary "lib/vst3/Pulsekin.vst3/Contents/x86_64-linux/Pulsekin.so" "lib/lv2/Pulsekin.lv2/libPulsekin.so"
                       "${PULSEKIN_BINDIR}/pulsekin")
            if(EXISTS "${root}/${binary}")
                execute_process(COMMAND "${PULSEKIN_STRIP}" --strip-unneeded "${root}/${binary}" RESULT_VARIABLE failed)
                if(failed)
                    message(FATAL_ERROR "could not strip ${root}/${binary}")
                endif()
            endif()
        endforeach()
    endif()
]])

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_program(PULSEKIN_GZIP gzip REQUIRED)
    find_program(PULSEKIN_HELP2MAN help2man)
    set(linux "${PROJECT_SOURCE_DIR}/resources/linux")
    set(generated "${PROJECT_BINARY_DIR}/install-files")

    # gzip -n: no name or time inside, so the same sources give the same package.
    set(compressed "${generated}/pulsekin.1.gz" "${generated}/changelog.gz")
    add_custom_command(OUTPUT ${compressed}
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${linux}/pulsekin.1" "${linux}/changelog" "${generated}"
        COMMAND "${PULSEKIN_GZIP}" -9nf "${generated}/pulsekin.1" "${generated}/changelog"
        DEPENDS "${linux}/pulsekin.1" "${linux}/changelog"
        VERBATIM)
    if(PULSEKIN_HELP2MAN)
        add_custom_command(OUTPUT "${generated}/pulsekin-groove.1.gz"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}"
            COMMAND "${CMAKE_COMMAND}" "-DCLI=$<TARGET_FILE:pulsekin_groove>" "-DHELP2MAN=${PULSEKIN_HELP2MAN}"
                    "-DGZIP=${PULSEKIN_GZIP}" "-DOUT=${generated}/pulsekin-groove.1.gz"
                    -P "${PROJECT_SOURCE_DIR}/cmake/PulsekinManPage.cmake"
            DEPENDS pulsekin_groove "${PROJECT_SOURCE_DIR}/cmake/PulsekinManPage.cmake"
            VERBATIM)
        list(APPEND compressed "${generated}/pulsekin-groove.1.gz")
    else()
        message(WARNING "help2man not found: pulsekin-groove's man page is not built or installed")
    endif()
    add_custom_target(pulsekin_install_files ALL DEPENDS ${compressed})

    install(FILES "${linux}/pulsekin.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${linux}/pulsekin.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
    install(FILES "${generated}/pulsekin.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    if(PULSEKIN_HELP2MAN)
        install(FILES "${generated}/pulsekin-groove.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    endif()
    # Named after the package, as Debian wants it (GNUInstallDirs would take the project's name).
    install(FILES "${linux}/copyright" "${generated}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/pulsekin")
endif()

# The Debian package: `cpack -G DEB` in the build folder (scripts/package-deb.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pulsekin)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR Marrowfield)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Marrowfield <support@marrowfield.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "MIDI groove generator (VST3 and LV2 plug-in, standalone app)
Pulsekin holds one live drum groove - steps with a velocity and a timing
offset - and, while the host plays, emits a drum note for every sounding
step, locked to the host's tempo and position. Swing, beat magnetism and
velocity depth shape it; steps are edited on a grid with undo; grooves can
be combined, humanised, grouped into subdivided blocks, imported from MIDI
and audio recordings and exported as MIDI by drag and drop. In its second
mode it moves the MIDI coming into it toward the groove, like a DAW's
groove pool.
.
This package contains the VST3 and LV2 plug-ins, the standalone
application (pulsekin) and the command-line tool pulsekin-groove.")
include(CPack)
