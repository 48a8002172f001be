# Sources of the KvMainFrame library, folder by folder.
set(KV_MAINFRAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/mainframe/KvMainFrameGlobal.h
    ${CMAKE_CURRENT_LIST_DIR}/mainframe/KvLogging.h
    ${CMAKE_CURRENT_LIST_DIR}/mainframe/KvLogging.cpp
)
