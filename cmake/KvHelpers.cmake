# kv_add_test(<name> SOURCES <files...> LIBS <targets...> LABELS <labels...> [TIMEOUT <s>]
#             [ARGS <arguments...>])
#
# One Qt Test executable, registered with CTest. Every test runs headless on the
# offscreen platform, with its own temporary HOME so that nothing touches a real user's
# files, and with a time-out so that no test can hang the suite.
function(kv_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE KvTestSupport Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
    set(env
        "QT_QPA_PLATFORM=offscreen"
        "QT_QUICK_BACKEND=software"
        "LC_ALL=C.UTF-8"
        "TZ=UTC"
        # Password hashes at libsodium's minimal cost (docs/local-service.md, Conventions).
        "KV_SERVICE_FAST_HASH=1"
        "KV_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp/${name}")
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABELS}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${env}"
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
endfunction()
