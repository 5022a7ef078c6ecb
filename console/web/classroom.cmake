# The site as a classroom tool, on top of the pages: folders kept in the browser, their
# archives, the key strip, kemtab's printed report, and the service worker and manifest
# that make the site start offline and installable. Its files join the site folder after
# the pages; the service worker is written last, from everything there.
set(classroom_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/site/storage.js
  ${CMAKE_CURRENT_SOURCE_DIR}/site/dendra_page.js
  ${CMAKE_CURRENT_SOURCE_DIR}/site/folders.html
  ${CMAKE_CURRENT_SOURCE_DIR}/site/folders.js
  ${CMAKE_CURRENT_SOURCE_DIR}/site/key_strip.js
  ${CMAKE_CURRENT_SOURCE_DIR}/site/print.js
  ${CMAKE_CURRENT_SOURCE_DIR}/site/offline.js
  ${CMAKE_CURRENT_SOURCE_DIR}/site/classroom.css
  ${CMAKE_CURRENT_SOURCE_DIR}/site/manifest.webmanifest
  ${PROJECT_SOURCE_DIR}/packaging/dendra.svg
  ${PROJECT_SOURCE_DIR}/packaging/kemtab.svg)
add_custom_target(site_classroom ALL
  COMMAND ${CMAKE_COMMAND} -E copy ${classroom_sources} ${site}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:dendra_archive> $<TARGET_FILE_DIR:dendra_archive>/dendra_archive.wasm
          ${site}
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/site/service-worker.js.in
          -P ${CMAKE_CURRENT_SOURCE_DIR}/service_worker.cmake
  DEPENDS ${classroom_sources} ${CMAKE_CURRENT_SOURCE_DIR}/site/service-worker.js.in
          ${CMAKE_CURRENT_SOURCE_DIR}/service_worker.cmake
  COMMENT "The classroom's files and the service worker in ${site}"
  VERBATIM)
add_dependencies(site_classroom site dendra_archive)
