# What `cmake --install` puts on a Linux system, and the Debian package CPack builds from it. The bundled files
# (help, sounds, humid_e.dat) stay compiled into the programs; they are written to the program folder on first
# start, so nothing is installed for them here.
include(GNUInstallDirs)

install(TARGETS orvalis orvalis-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
    # Relative to the prefix and not lib64 or the multiarch folder: udev and systemd search <prefix>/lib for
    # both /usr and /usr/local.
    set(ORVALIS_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING "Where the udev rule for the DS9490 goes")
    set(ORVALIS_SYSTEMD_USER_UNIT_DIR lib/systemd/user
        CACHE STRING "Where the systemd user unit for orvalis-tool monitor goes")

    set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
    set(app_id example.orvalis.Orvalis)
    install(FILES ${packaging_dir}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${packaging_dir}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    install(FILES ${packaging_dir}/man/orvalis.1 ${packaging_dir}/man/orvalis-tool.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${packaging_dir}/60-orvalis-ds9490.rules DESTINATION ${ORVALIS_UDEV_RULES_DIR})
    install(FILES ${packaging_dir}/orvalis-monitor.service DESTINATION ${ORVALIS_SYSTEMD_USER_UNIT_DIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalis)
set(CPACK_PACKAGE_VENDOR "The Orvalis developers")
set(CPACK_PACKAGE_CONTACT "The Orvalis developers <maintainers@orvalis.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watch 1-Wire thermometers")
# Lines of the package description; dpkg wraps nothing itself.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Orvalis polls DS18S20 and DS18B20 thermometers through a 1-Wire adapter\n"
    "(DS9097E or DS9097U on a serial port, DS9490 on USB), checks every reading\n"
    "with the 1-Wire CRC and shows the values in a table grouped by objects.\n"
    "It computes humidity from dry/wet pairs, raises alarms (colours, tray\n"
    "messages, sounds, programs, parallel-port outputs), writes a data log and\n"
    "draws a chart. orvalis-tool runs the same measurement cycle from the\n"
    "command line. The user interface is in Russian.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://orvalis.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps. It cannot see the Qt plug-ins loaded at run time
# (SVG icons and images), nor libusb while no linked code calls it yet, so those are named here.
find_program(ORVALIS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORVALIS_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libusb-1.0-0")
else()
    string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), "
        "libqt6serialport6 (>= 6.4), libqt6multimedia6 (>= 6.4), libqt6svg6 (>= 6.4), libusb-1.0-0 (>= 2:1.0.16), "
        "libmosquitto1, libc6, libstdc++6")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt's own Russian texts in its standard dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)

if(ORVALIS_BUILD_TESTS AND UNIX AND NOT APPLE)
    add_test(NAME packaging_install
             COMMAND ${CMAKE_COMMAND} -E env CMAKE_COMMAND=${CMAKE_COMMAND}
                     ${PROJECT_SOURCE_DIR}/packaging/check-install.sh ${PROJECT_BINARY_DIR})
endif()
