# Test helpers shared by every tests/<subsystem>/ folder.
find_package(GTest REQUIRED)
include(GoogleTest)

# The private MariaDB server of one test run (tests/fixtures/mariadb.sh). Its socket must stay
# under the 107 characters a Unix socket path may have, so a deep build tree falls back to /tmp.
set(ORVANE_DB_DIR ${CMAKE_BINARY_DIR}/mariadb)
set(ORVANE_DB_SOCKET ${ORVANE_DB_DIR}/mysqld.sock)
string(LENGTH "${ORVANE_DB_SOCKET}" _sock_len)
string(MD5 _build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_build_hash}" 0 12 _build_hash)
if(_sock_len GREATER 100)
    set(ORVANE_DB_SOCKET /tmp/orvane-${_build_hash}.sock)
endif()
# A port of its own per build tree, so two checkouts can test side by side.
string(MD5 _port_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_port_hash}" 0 4 _port_hex)
math(EXPR ORVANE_DB_PORT "20000 + (0x${_port_hex} % 20000)")

# A second private server for the few tests of a server that skips the character-set handshake
# and speaks utf8mb4 unless told otherwise on the open connection.
set(ORVANE_DB_UTF8_DIR ${CMAKE_BINARY_DIR}/mariadb-utf8)
set(ORVANE_DB_UTF8_SOCKET ${ORVANE_DB_UTF8_DIR}/mysqld.sock)
if(_sock_len GREATER 95)
    set(ORVANE_DB_UTF8_SOCKET /tmp/orvane-${_build_hash}-utf8.sock)
endif()
math(EXPR ORVANE_DB_UTF8_PORT "${ORVANE_DB_PORT} + 1")

# orvane_add_utf8_test(NAME TARGET FILTER): the gtest cases of TARGET that FILTER names, run
# against that second server.
function(orvane_add_utf8_test name target filter)
    add_test(NAME ${name} COMMAND ${target} --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "mariadb;mariadb_utf8"
                         ENVIRONMENT "MYSQL_UNIX_PORT=${ORVANE_DB_UTF8_SOCKET}")
endfunction()

# orvane_add_gtest(NAME SOURCES files... [LIBS libs...] [DATABASE] [RESOURCE_LOCK name])
# The tests learn the source and build folders (and the test server's port) as compile
# definitions. DATABASE: the tests run against the private server, and MYSQL_UNIX_PORT sends the
# programs' own connections to "localhost" there. RESOURCE_LOCK: tests that share something fixed
# (the installer's database `realmedia`) run one at a time.
function(orvane_add_gtest name)
    cmake_parse_arguments(T "DATABASE" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        ORVANE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        ORVANE_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
        ORVANE_TEST_DB_SOCKET="${ORVANE_DB_SOCKET}"
        ORVANE_TEST_DB_PORT=${ORVANE_DB_PORT})
    set(props "")
    if(T_DATABASE)
        # gtest_discover_tests passes a property one value at a time: one variable only.
        set(props ENVIRONMENT "MYSQL_UNIX_PORT=${ORVANE_DB_SOCKET}" FIXTURES_REQUIRED mariadb)
    endif()
    if(T_RESOURCE_LOCK)
        list(APPEND props RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${name}." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                         PROPERTIES ${props})
endfunction()
