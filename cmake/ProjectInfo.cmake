# The version, the package name and the install layout, as the programs see them.
include(GNUInstallDirs)
set(PROJECT_PACKAGE_NAME dendra-kemtab)
set(PROJECT_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_PACKAGE_NAME})
set(PROJECT_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_PACKAGE_NAME})
# Relative, so an installed tree still finds its data after it is moved.
file(RELATIVE_PATH PROJECT_DATA_FROM_PROGRAMS ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${PROJECT_DATA_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/project_info.h.in ${CMAKE_BINARY_DIR}/generated/project_info.h @ONLY)
add_library(project_info INTERFACE)
target_include_directories(project_info INTERFACE ${CMAKE_BINARY_DIR}/generated)
