#pragma once

#include <QApplication>
#include <QTest>

namespace KvTest {

// Sanitizer builds run several times slower and hold freed memory in quarantine: bounds
// on time are multiplied by kSlowdown there, and bounds on memory growth do not apply.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif
#else
inline constexpr bool kSanitizerBuild = false;
#endif
inline constexpr int kSlowdown = kSanitizerBuild ? 4 : 1;

// Sets up the process for a test: offscreen platform, web engine without GPU (and
// without its sandbox only when running as root), test-mode standard paths, a fixed
// locale and time zone, and a private HOME below the build tree.
void prepareEnvironment();

// Called once the application object exists.
void prepareApplication(QApplication& app);

// Declares, like QTest::ignoreMessage, the warning of a soft assertion (KV_ASSERT) whose
// condition is `condition` as written in the code: a test that breaks an invariant on
// purpose expects it. Any other warning of a "kv." category fails the test (see runTests).
void expectBrokenInvariant(const QString& condition);

// Waits, at most timeoutMs, until a call queued now to the GUI thread has run: every event
// and queued call posted before it has then been handled. A check that an action had no
// effect waits for this later event instead of for a fixed time. False on time-out.
bool drainPostedEvents(int timeoutMs = 5000);

// Runs the test object like QTest::qExec. Messages written by other threads reach the
// test log through the GUI thread: the test library's logger reads the current test
// function and data row without a lock, and reading them while the GUI thread moves on
// to the next one crashes. A warning of a "kv." category that the test did not declare
// with QTest::ignoreMessage fails the current test; Qt's own warnings are only logged.
int runTests(QObject* testObject, int argc, char** argv);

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
        return KvTest::runTests(&tc, argc, argv);                                                            \
    }
