#pragma once

#include <QApplication>
#include <QTest>

namespace KvTest {

// Sets up the process for a test: offscreen platform, web engine without GPU (and
// without its sandbox only when running as root), test-mode standard paths, a fixed
// locale and time zone, and a private HOME below the build tree.
void prepareEnvironment();

// Called once the application object exists.
void prepareApplication(QApplication& app);

} // namespace KvTest

// Like QTEST_MAIN, with the environment of prepareEnvironment().
#define KV_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        KvTest::prepareEnvironment();                                                                        \
        QApplication app(argc, argv);                                                                        \
        KvTest::prepareApplication(app);                                                                     \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
