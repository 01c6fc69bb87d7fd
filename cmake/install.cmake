# Installing like any desktop program: the two programs in bin/, the menu entry, the icon in
# every size the icon theme looks for, the AppStream metainfo and the package's documents;
# `cpack -G DEB` wraps the same files into a Debian package.
include(GNUInstallDirs)

install(TARGETS carrental carrental-db RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/org.carrental.CarRental.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/org.carrental.CarRental.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/icons/carrental.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${ICON_SIZES})
    install(FILES resources/icons/carrental-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME carrental.png)
endforeach()
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian wants manual pages and the changelog compressed, without a time stamp in the header.
set(COMPRESSED_DOCS)
foreach(doc carrental.1 carrental-db.1 changelog)
    set(out ${CMAKE_BINARY_DIR}/packaging/${doc}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/${doc} > ${out}
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${doc})
    list(APPEND COMPRESSED_DOCS ${out})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${COMPRESSED_DOCS})
install(FILES ${CMAKE_BINARY_DIR}/packaging/carrental.1.gz ${CMAKE_BINARY_DIR}/packaging/carrental-db.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME carrental)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "carrental developers <packages@carrental.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "car-rental office management (Simplified Chinese)")
set(CPACK_PACKAGE_DESCRIPTION
    "汽车租赁管理 keeps the master data of a small car-rental office (vehicles,\n"
    "customers, member types, administrators, dealers, insurers, garage places),\n"
    "rents vehicles out under numbered contracts, takes them back and settles\n"
    "each contract, and browses, filters, sorts and prints every table. The\n"
    "interface is Simplified Chinese. It runs on one workstation with an SQLite\n"
    "database file, or on several that share a PostgreSQL database.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries the programs link: Qt's SQLite driver (the database file is opened
# through it, and libqt6sql6 only recommends it), Qt Charts for the reports, a font that has the
# Chinese characters, and Qt's own Chinese texts (a text field's right-click menu, standard
# buttons), which an apt set to leave out Recommends would otherwise leave English.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6charts6, fonts-wqy-microhei | fonts-noto-cjk | fonts-arphic-uming, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql-client")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://carrental.org/")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Reproducible: every file of the package carries one time, SOURCE_DATE_EPOCH, so that two
# package builds give the same bytes. It is the time of the last commit (or the one given in the
# environment at configure time; without git, the date of the changelog's newest entry), handed
# to cpack through its project config file unless cpack's own environment names one.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(CARRENTAL_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE CARRENTAL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_failed ERROR_QUIET)
    if(git_failed OR NOT CARRENTAL_SOURCE_DATE_EPOCH)
        file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog signoff REGEX "^ -- " LIMIT_COUNT 1)
        string(REGEX REPLACE ".*>  " "" changelog_date "${signoff}")
        execute_process(COMMAND date -d "${changelog_date}" +%s OUTPUT_VARIABLE CARRENTAL_SOURCE_DATE_EPOCH
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
endif()
file(WRITE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n    set(ENV{SOURCE_DATE_EPOCH} ${CARRENTAL_SOURCE_DATE_EPOCH})\nendif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
