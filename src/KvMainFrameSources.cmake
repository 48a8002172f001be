# Sources of the KvMainFrame library: every header and source of the system's folders.
set(KV_MAINFRAME_SOURCES)
foreach(dir mainframe homepage login login/widgets webbridge dialogs)
    file(GLOB dir_sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_LIST_DIR}/${dir}/*.h
        ${CMAKE_CURRENT_LIST_DIR}/${dir}/*.cpp)
    list(APPEND KV_MAINFRAME_SOURCES ${dir_sources})
endforeach()
