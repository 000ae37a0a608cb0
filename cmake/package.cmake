# The Debian package: what `cmake --install` puts below the prefix, placed below /usr. scripts/package
# builds it. The version is the program's own version text.
file(STRINGS ${PROJECT_SOURCE_DIR}/apps/desktop/host/shell/host_config.hpp SK_VERSION_LINE
     REGEX "kVersion = \"[^\"]+\"")
string(REGEX REPLACE ".*kVersion = \"([^\"]+)\".*" "\\1" SKARVELL_PROGRAM_VERSION "${SK_VERSION_LINE}")
if(NOT SKARVELL_PROGRAM_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "skarvell: no program version found in shell/host_config.hpp")
endif()
set(SKARVELL_PACKAGE_CONTACT "Skarvell" CACHE STRING "the maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skarvell)
set(CPACK_PACKAGE_VERSION ${SKARVELL_PROGRAM_VERSION})
set(CPACK_PACKAGE_VENDOR Skarvell)
set(CPACK_PACKAGE_CONTACT ${SKARVELL_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor für Flucht- und Rettungspläne")
set(CPACK_PACKAGE_DESCRIPTION
    "Skarvell zeichnet Flucht- und Rettungspläne, Feuerwehrpläne, Brandschutzpläne und\nExplosionsschutzpläne: Wände, Fluchtwege und Sicherheitszeichen im Maßstab, Schriftfeld\nund Legende aus Vorlagen, Import von DXF-Zeichnungen und Bildern, Export als PDF, PNG und DXF.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the drawing's families resolve to on screen and on paper.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2")
include(CPack)
