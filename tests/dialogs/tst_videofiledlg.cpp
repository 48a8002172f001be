/*
 * Drives the video file window with real mouse and key events and checks its page, its own title
 * buttons and how it closes. A local service delivers the page for the whole run, and every test
 * gets a new window. The keyboard test counts log lines through a message handler, which depends
 * on the debug category switched on during set-up. The program has its own main function because
 * the simulated screen must be configured before the application object exists.
 */
#include "KvTestMain.h"
#include "ServiceFixture.h"
#include "dialogs/MyPushButton.h"
#include "dialogs/VideoFileDlg.h"
#include "webbridge/MyWebEngineView.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QWebEngineView>

#include <atomic>
#include <memory>

namespace {

const QString kPagePath = QStringLiteral("/web/static/#/videoFileManage");
// Has to match the logged text; if the wording changes, the rows that expect one line count none.
const QString kFilteredLine = QStringLiteral("Enter key pressed, event filtered.");

// Counts the debug lines of every thread that carry a text, while the counter lives.
class LineCounter
{
public:
    // A message handler is a plain function without user data, so the state is static and only one
    // counter may live at a time. Text and count are set before the handler goes in, so no line is
    // compared with an old text.
    explicit LineCounter(const QString& text)
    {
        s_text = text;
        s_count = 0;
        s_previous = qInstallMessageHandler(&LineCounter::handler);
    }
    // Puts the earlier handler back, so counters have to end in the reverse order of their
    // creation.
    ~LineCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count.load(); }

private:
    // May be called from any thread, hence the atomic count. Passing the message on keeps it in
    // the test output.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(s_text))
            ++s_count;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QString s_text;
    static inline std::atomic<int> s_count{0};
    static inline QtMessageHandler s_previous = nullptr;
};

// A screen larger than the dialog's minimum size, so that maximising changes its size.
QByteArray largeScreenPlatform()
{
    // The folder comes from the environment; if that is empty, the system's temporary folder is
    // used.
    const QString folder = QString::fromUtf8(qgetenv("KV_TEST_TMP"));
    QDir().mkpath(folder);
    const QString path =
        QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(R"({"screens":[{"name":"Screen","x":0,"y":0,"width":1920,"height":1080,)"
                   R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    // The offscreen platform reads its screens from this file at start-up. The QFile is closed on
    // return, so the content is complete by then.
    return "offscreen:configfile=" + path.toUtf8();
}

} // namespace

class TestVideoFileDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsThePageFillingTheWindow();
    void keysNeitherCloseNorPress_data();
    void keysNeitherCloseNorPress();
    void maximiseAndRestorePlaceTheButtons();
    void cannotBeMadeSmallerThanItsMinimum();
    void closeHidesAndTellsOnce();

private:
    // Gives null for an unknown name, and callers use the result directly.
    MyPushButton* button(const char* name) const
    {
        return m_dlg->findChild<MyPushButton*>(QLatin1String(name));
    }
    // Buttons at (width - 60, 10) and (width - 30, 10), 20 by 20.
    void verifyButtonPlaces() const;

    // Declared before the dialog and thus destroyed after it, so the page's server outlives the
    // window.
    std::unique_ptr<ServiceFixture> m_service;
    std::unique_ptr<VideoFileDlg> m_dlg;
};

void TestVideoFileDlg::initTestCase()
{
    // Debug lines of a disabled category never reach a message handler, and the counter would stay
    // at zero.
    QLoggingCategory::setFilterRules(QStringLiteral("kv.dialogs.debug=true"));
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
}

void TestVideoFileDlg::init()
{
    // Without a parent the dialog is a top-level window, and the unique pointer is its only owner.
    m_dlg = std::make_unique<VideoFileDlg>(m_service->url(kPagePath).toString(), nullptr);
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
}

void TestVideoFileDlg::cleanup()
{
    m_dlg.reset();
}

// The maximise and restore buttons share one place, since one is hidden while the other shows. In
// a window 1200 wide they start at 1140 and the close button at 1170, leaving 10 pixels at the
// right edge.
void TestVideoFileDlg::verifyButtonPlaces() const
{
    const int w = m_dlg->width();
    QCOMPARE(button(VideoFileDlg::kMaxButtonName)->geometry(), QRect(w - 60, 10, 20, 20));
    QCOMPARE(button(VideoFileDlg::kRestoreButtonName)->geometry(), QRect(w - 60, 10, 20, 20));
    QCOMPARE(button(VideoFileDlg::kCloseButtonName)->geometry(), QRect(w - 30, 10, 20, 20));
}

void TestVideoFileDlg::loadsThePageFillingTheWindow()
{
    QWebEngineView* view = m_dlg->webWidgets().webView();
    QVERIFY(view);
    // The address and the size of the view are compared only after the load has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->webWidgets().isLoading(), 20000);
    QCOMPARE(view->url(), m_service->url(kPagePath));
    QTRY_COMPARE_WITH_TIMEOUT(view->size(), m_dlg->size(), 2000);
    verifyButtonPlaces();
    // The buttons lie above the page.
    for (const char* name : {VideoFileDlg::kMaxButtonName, VideoFileDlg::kCloseButtonName})
        QCOMPARE(m_dlg->childAt(button(name)->geometry().center()), button(name));
}

void TestVideoFileDlg::keysNeitherCloseNorPress_data()
{
    QTest::addColumn<QString>("target"); // "dialog" or a button's object name
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("lines");
    const QString dialog = QStringLiteral("dialog");
    const QString maxBtn = QString::fromLatin1(VideoFileDlg::kMaxButtonName);
    const QString closeBtn = QString::fromLatin1(VideoFileDlg::kCloseButtonName);
    QTest::newRow("Escape on the dialog") << dialog << int(Qt::Key_Escape) << 1;
    QTest::newRow("Return on the dialog") << dialog << int(Qt::Key_Return) << 1;
    QTest::newRow("Enter on the dialog") << dialog << int(Qt::Key_Enter) << 1;
    QTest::newRow("Escape on the close button") << closeBtn << int(Qt::Key_Escape) << 1;
    QTest::newRow("Return on the close button") << closeBtn << int(Qt::Key_Return) << 1;
    QTest::newRow("Enter on the maximise button") << maxBtn << int(Qt::Key_Enter) << 1;
    // Space would normally press a focused button. It must not do so here either, but no line is
    // logged for it.
    QTest::newRow("Space on the close button") << closeBtn << int(Qt::Key_Space) << 0;
}

void TestVideoFileDlg::keysNeitherCloseNorPress()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, lines);
    // The cast gives both branches a common type, as the dialog and the button do not convert to
    // each other.
    QWidget* widget = target == QLatin1String("dialog") ? static_cast<QWidget*>(m_dlg.get())
                                                        : m_dlg->findChild<MyPushButton*>(target);
    QVERIFY(widget);
    QSignalSpy closed(m_dlg.get(), &VideoFileDlg::emitOnClose);
    QSignalSpy rejected(m_dlg.get(), &QDialog::rejected);
    // A signal spy cannot be copied, so the list holds shared pointers to them.
    QList<std::shared_ptr<QSignalSpy>> clicks;
    for (auto* b : m_dlg->findChildren<MyPushButton*>())
        clicks << std::make_shared<QSignalSpy>(b, &QPushButton::clicked);

    // Installed just before the key press, so lines logged during set-up do not count.
    LineCounter counter(kFilteredLine);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key(key));
    QCOMPARE(counter.count(), lines);
    // A close or click that the key only queued would show after this, so the remaining checks
    // come behind it.
    QVERIFY(KvTest::drainPostedEvents());
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(rejected.count(), 0);
    for (const auto& spy : clicks)
        QCOMPARE(spy->count(), 0);
    // The maximise button hides once the window is maximised, so its being visible shows that no
    // key did that.
    QVERIFY(button(VideoFileDlg::kMaxButtonName)->isVisible());
}

void TestVideoFileDlg::maximiseAndRestorePlaceTheButtons()
{
    // Larger than the minimum and smaller than the 1920 by 1080 screen, so maximising and
    // restoring both change the size.
    m_dlg->resize(1200, 800);
    QTRY_COMPARE_WITH_TIMEOUT(m_dlg->size(), QSize(1200, 800), 2000);
    const QSize normal = m_dlg->size();
    MyPushButton* maxBtn = button(VideoFileDlg::kMaxButtonName);
    MyPushButton* restoreBtn = button(VideoFileDlg::kRestoreButtonName);

    QTest::mouseClick(maxBtn, Qt::LeftButton);
    // The state can change before the new size arrives, so the wait asks for both.
    QTRY_VERIFY_WITH_TIMEOUT(m_dlg->isMaximized() && m_dlg->width() > normal.width(), 5000);
    QVERIFY(!maxBtn->isVisible());
    QVERIFY(restoreBtn->isVisible());
    verifyButtonPlaces();
    QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->webWidgets().isLoading(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_dlg->webWidgets().webView()->size(), m_dlg->size(), 2000);

    QTest::mouseClick(restoreBtn, Qt::LeftButton);
    // Restoring has to bring back the exact earlier size, and only then are the button places
    // checked again.
    QTRY_COMPARE_WITH_TIMEOUT(m_dlg->size(), normal, 5000);
    QVERIFY(!m_dlg->isMaximized());
    QVERIFY(maxBtn->isVisible());
    QVERIFY(!restoreBtn->isVisible());
    verifyButtonPlaces();
    QTRY_COMPARE_WITH_TIMEOUT(m_dlg->webWidgets().webView()->size(), normal, 2000);
}

void TestVideoFileDlg::cannotBeMadeSmallerThanItsMinimum()
{
    // Smaller than the minimum in both directions, so width and height must both be held at their
    // limits.
    m_dlg->resize(400, 300);
    QVERIFY(KvTest::drainPostedEvents());
    QCOMPARE(m_dlg->size(), QSize(VideoFileDlg::kMinimumWidth, VideoFileDlg::kMinimumHeight));
    verifyButtonPlaces();
}

void TestVideoFileDlg::closeHidesAndTellsOnce()
{
    QSignalSpy closed(m_dlg.get(), &VideoFileDlg::emitOnClose);
    QList<bool> visibleAtSignal;
    // Called during the emit, so it records whether the window was already hidden; the expected
    // value is false.
    connect(m_dlg.get(), &VideoFileDlg::emitOnClose, this,
            [this, &visibleAtSignal] { visibleAtSignal << m_dlg->isVisible(); });
    QTest::mouseClick(button(VideoFileDlg::kCloseButtonName), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(visibleAtSignal, QList<bool>{false});
    QVERIFY(!m_dlg->isVisible());

    // A close from outside ends the window the same way, once.
    m_dlg->show();
    // The same dialog is used again, which shows that closing hides it without making it unusable.
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    m_dlg->close();
    // The total is two, one signal for each close. A second signal for the same close would make
    // it three.
    QCOMPARE(closed.count(), 2);
    QVERIFY(!m_dlg->isVisible());
}

int main(int argc, char** argv)
{
    KvTest::prepareEnvironment();
    // Set after the common preparation, so this value is the one that counts, and before the
    // application is created, since the platform is chosen there.
    qputenv("QT_QPA_PLATFORM", largeScreenPlatform());
    QApplication app(argc, argv);
    KvTest::prepareApplication(app);
    // Created after the application and destroyed before it, as the test's widgets need a living
    // application.
    TestVideoFileDlg tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_videofiledlg.moc"
