# The Debian package (./scripts/package.sh): install rules and CPack's DEB generator.
#
# Layout on the installed machine:
#   /usr/bin/qir-admin                      the office's database and set-up tool
#   /usr/bin/qir-web                        the web server, for `qir-web --local ...` by hand
#   /usr/bin/qir-terminal, /usr/bin/qir-painel  run the account's own copy (deploy/qir-programa.sh)
#   /usr/lib/korva-qir/                     the pristine copy: senhas, qir-terminal, qir-painel,
#                                           qir-web, SENHA.FR3. Programs read their settings
#                                           beside themselves, and the kiosk replaces itself on an
#                                           update, so each account runs a copy of this folder
#                                           (qir-admin prepare-folder), never this one.
#   /usr/lib/systemd/user/                  the kiosk's and the display's user units
#   /lib/systemd/system/                    qir-web's system unit
#   /usr/share/doc/korva-qir/               README, copyright, changelog

include(GNUInstallDirs)
# cpack installs what the test command built; building "all" first would relink programs while
# other tests run them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(QIR_PASTA_PRISTINA lib/korva-qir)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

install(TARGETS qir-admin RUNTIME DESTINATION bin)
install(TARGETS senhas qir-terminal qir-painel RUNTIME DESTINATION ${QIR_PASTA_PRISTINA})
install(FILES ${CMAKE_SOURCE_DIR}/templates/SENHA.FR3 DESTINATION ${QIR_PASTA_PRISTINA})
foreach(programa qir-terminal qir-painel)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/deploy/qir-programa.sh DESTINATION bin RENAME ${programa})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/deploy/korva-qir-senhas.service ${CMAKE_SOURCE_DIR}/deploy/korva-qir-painel.service
        DESTINATION lib/systemd/user)

# The web server, once the build has it: a system service under an account of its own.
if(TARGET qir-web)
  install(TARGETS qir-web RUNTIME DESTINATION ${QIR_PASTA_PRISTINA})
  # On PATH as well, like qir-admin: `qir-web --local LOCAL` runs anywhere (the service runs the
  # account's copy).
  install(TARGETS qir-web RUNTIME DESTINATION bin)
  install(FILES ${CMAKE_SOURCE_DIR}/deploy/korva-qir-web.service DESTINATION ../lib/systemd/system)
endif()

# The daily backup of the server machine: installed, never enabled by the package.
install(FILES ${CMAKE_SOURCE_DIR}/deploy/korva-qir-backup.service ${CMAKE_SOURCE_DIR}/deploy/korva-qir-backup.timer
        DESTINATION ../lib/systemd/system)

# Documentation: Debian wants the copyright file and a changelog compressed without a timestamp.
set(QIR_DOC share/doc/korva-qir)
set(QIR_CHANGELOG ${CMAKE_BINARY_DIR}/pacote/changelog)
set(QIR_CHANGELOG_GZ ${QIR_CHANGELOG}.gz)
# Its newest entry is the project's version.
configure_file(${CMAKE_SOURCE_DIR}/deploy/debian/changelog.in ${QIR_CHANGELOG} @ONLY)
add_custom_command(
  OUTPUT ${QIR_CHANGELOG_GZ}
  COMMAND gzip -9nkf ${QIR_CHANGELOG}
  DEPENDS ${QIR_CHANGELOG}
  COMMENT "Compressing the package's changelog")
add_custom_target(qir_changelog ALL DEPENDS ${QIR_CHANGELOG_GZ})
install(FILES ${QIR_CHANGELOG_GZ} ${CMAKE_SOURCE_DIR}/deploy/debian/copyright DESTINATION ${QIR_DOC})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${QIR_DOC})

# What ./scripts/package.sh checks the package for.
set(QIR_ESPERADOS
    usr/bin/qir-admin usr/bin/qir-terminal usr/bin/qir-painel usr/lib/korva-qir/senhas
    usr/lib/korva-qir/qir-terminal usr/lib/korva-qir/qir-painel usr/lib/korva-qir/SENHA.FR3
    usr/lib/systemd/user/korva-qir-senhas.service usr/lib/systemd/user/korva-qir-painel.service
    lib/systemd/system/korva-qir-backup.service lib/systemd/system/korva-qir-backup.timer
    usr/share/doc/korva-qir/README.md usr/share/doc/korva-qir/copyright usr/share/doc/korva-qir/changelog.gz)
if(TARGET qir-web)
  list(APPEND QIR_ESPERADOS usr/bin/qir-web usr/lib/korva-qir/qir-web lib/systemd/system/korva-qir-web.service)
endif()
list(JOIN QIR_ESPERADOS "\n" QIR_ESPERADOS_TEXTO)
file(WRITE ${CMAKE_BINARY_DIR}/pacote/esperados.txt "${QIR_ESPERADOS_TEXTO}\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korva-qir)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KORVA QIR <qir@korva.example>")
set(CPACK_PACKAGE_VENDOR KORVA)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "queue-ticket kiosk, attendant window and call display")
# The synopsis is the summary above; this is the text below it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "KORVA QIR issues queue tickets at a self-service kiosk, calls them from the\n"
       "attendants' machines and shows and announces the calls on a waiting-room\n"
       "display, all on one Firebird database of the office.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries come from the binaries. Named here only what no binary links: the maintainer
# scripts' adduser, Qt's window-system plugins (loaded at run time), the tickets' fonts; the
# embedded engine (a database file on the machine itself) is recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-server-core, cups-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server, lightdm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/deploy/debian/postinst
                                       ${CMAKE_SOURCE_DIR}/deploy/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/pacote)
include(CPack)
