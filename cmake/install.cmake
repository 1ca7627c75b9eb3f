# Installing Tamaro on Linux (the Debian package, debian/, installs with the
# same rules):
#   bin/tamaro, bin/tamaro-render
#   libexec/tamaro/tamaro-idle        idle start's waiting program
#   libexec/xscreensaver/tamaro       the daemon's hack (a link to bin/tamaro)
#   share/xscreensaver/config/tamaro.xml   its entry in the daemon's settings
#   share/applications/tamaro.desktop      the settings dialog
#   share/icons/hicolor/NxN/apps/tamaro.png
#   share/man/man1/tamaro.1.gz, tamaro-render.1.gz
#   lib/systemd/user/tamaro-idle.service   idle start, off until the user enables it
#   share/tamaro/tamaro-idle.desktop       idle start for a session's autostart
#                                          folder, copied there by the user
include(GNUInstallDirs)

install(TARGETS tamaro tamaro-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Idle start's waiting program, which tamaro --idle runs.
install(TARGETS tamaro-idle RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tamaro)

# The daemon runs hacks from its own folder; the hack is the same program.
install(CODE "
  set(hack_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver\")
  file(RELATIVE_PATH target \"\${hack_dir}\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tamaro\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${hack_dir}\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${hack_dir}/tamaro -> \${target}\")
  file(CREATE_LINK \"\${target}\" \"\$ENV{DESTDIR}\${hack_dir}/tamaro\" SYMBOLIC)
")
install(FILES data/tamaro.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES data/tamaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Idle start, off until the user turns it on: a user service (systemd finds
# the program on its own search path, /usr/bin or /usr/local/bin), and an
# autostart entry to copy.
install(FILES data/tamaro-idle.service DESTINATION lib/systemd/user)
install(FILES data/tamaro-idle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/tamaro)

# The icon at every size the renderer draws it, and the manual pages.
set(icon_files)
foreach(size 16 32 48 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/tamaro.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:tamaro-render> --icon ${png} --icon-size ${size}
    DEPENDS tamaro-render
    COMMENT "Drawing the ${size}x${size} icon")
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND icon_files ${png})
endforeach()
set(man_files)
foreach(page tamaro tamaro-render)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/data/man/${page}.1 > ${gz}
    DEPENDS data/man/${page}.1
    COMMENT "Compressing the manual page ${page}(1)")
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND man_files ${gz})
endforeach()
add_custom_target(tamaro_data ALL DEPENDS ${icon_files} ${man_files})
