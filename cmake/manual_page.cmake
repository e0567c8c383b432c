# manual_page.cmake — the manual page as installed: its .TH line filled in, then gzipped.
#
# doc/snorkelbun.1.in, the page's template, leaves the date and the version to this step: the
# version is the project's, the date that of the sources (cmake/reproducible.cmake). The page is
# written to doc/snorkelbun.1 and doc/snorkelbun.1.gz in the build folder each time CMake
# configures, which it does again whenever the template changes, and the gzipped page is
# installed.

snorkelbun_source_date(SNORKELBUN_MANUAL_DATE "%Y-%m-%d")
set(SNORKELBUN_MANUAL_PAGE "${PROJECT_BINARY_DIR}/doc/snorkelbun.1")
configure_file(doc/snorkelbun.1.in "${SNORKELBUN_MANUAL_PAGE}" @ONLY)
snorkelbun_gzip("${SNORKELBUN_MANUAL_PAGE}")
install(FILES "${SNORKELBUN_MANUAL_PAGE}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        PERMISSIONS ${SNORKELBUN_DOCUMENT_PERMISSIONS})
