# Installs the libraries, their headers, a CMake package, skin, pages and translations.
include(CMakePackageConfigHelpers)

set(KV_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/KvMainFrame")
set(KV_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/kvclient")

install(TARGETS KvMainFrame KvLogic KvCommonUI KvPlayPage
    EXPORT KvMainFrameTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KvMainFrame)
install(TARGETS kvservice RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kvclient)
    install(TARGETS kvclient RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(DIRECTORY src/interfaces/ src/interfaces/kvlogic/ src/interfaces/kvcommonui/ src/interfaces/kvplaypage/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KvMainFrame
    FILES_MATCHING PATTERN "*.h")
# The public headers keep their folders, as the includes name them ("mainframe/KvMainFrameUI.h").
foreach(header IN ITEMS common/KvMainFrameGlobal.h mainframe/KvMainFrameUI.h mainframe/LoadingDlg.h
        mainframe/IndependentPageFrame.h login/LoginDlg.h)
    get_filename_component(header_dir ${header} DIRECTORY)
    install(FILES src/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/KvMainFrame/${header_dir})
endforeach()
install(DIRECTORY "${KV_BIN_DIR}/skin" "${KV_BIN_DIR}/web" "${KV_BIN_DIR}/translations"
    DESTINATION ${KV_INSTALL_DATADIR} OPTIONAL)

install(EXPORT KvMainFrameTargets NAMESPACE Kv:: DESTINATION ${KV_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/KvMainFrameConfig.cmake.in
    "${CMAKE_BINARY_DIR}/KvMainFrameConfig.cmake" INSTALL_DESTINATION ${KV_INSTALL_CMAKEDIR})
write_basic_package_version_file("${CMAKE_BINARY_DIR}/KvMainFrameConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_BINARY_DIR}/KvMainFrameConfig.cmake"
    "${CMAKE_BINARY_DIR}/KvMainFrameConfigVersion.cmake" DESTINATION ${KV_INSTALL_CMAKEDIR})
