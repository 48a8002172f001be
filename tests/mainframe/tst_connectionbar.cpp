#include "CornerNotices.h"
#include "IPfClientSdk.h"
#include "KvTestMain.h"
#include "SdkLinkState.h"
#include "ServiceFixture.h"
#include "mainframe/ConnectionBar.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kWaitMs = 10000;
const QString kLost = QStringLiteral("Connection to the local service lost. Reconnecting...");
} // namespace

// The band under the title bar against a real service: the service stops and comes back
// while a client's SDK link watches it.
class TestConnectionBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        QVERIFY(m_service.createSuperUser());
        m_token = m_service.login(QStringLiteral("admin"), QStringLiteral("Admin@123")).toStdString();
        QVERIFY(!m_token.empty());
    }

    void init()
    {
        m_sdk = std::make_unique<IPfClientSdk>();
        m_sdk->start(m_service.port(), m_token);
        QTRY_VERIFY_WITH_TIMEOUT(m_sdk->isConnected(), kWaitMs);
        m_link = std::make_unique<SdkLinkState>(m_sdk.get());

        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 500);
        m_area = new QWidget;
        m_play = new QPushButton(QStringLiteral("Play"), m_area);
        m_play->setGeometry(20, 20, 120, 40);
        m_bar = new ConnectionBar(m_link.get(), m_area, m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_bar);
        layout->addWidget(m_area, 1);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        m_link.reset();
        m_sdk.reset();
        CornerNotices::closeAll();
        QVERIFY(m_service.isRunning() || m_service.start());
    }

    // The band says the link is lost with the time since, the area is dimmed and refuses
    // a click with a notice; when the service is back the band says "Reconnected", the
    // area takes clicks again and the band goes after a few seconds. No timer of the band
    // runs while the link is up, so an idle client does not wake for it.
    void linkCutAndRestored()
    {
        QSignalSpy lost(m_bar, &ConnectionBar::linkLost);
        QSignalSpy back(m_bar, &ConnectionBar::reconnected);
        QSignalSpy played(m_play, &QPushButton::clicked);
        QVERIFY(!m_bar->isVisible());
        QVERIFY(!m_bar->isTicking());
        const QPoint inArea(m_area->width() / 2, m_area->height() - 10);
        const int litness = m_area->grab().toImage().pixelColor(inArea).lightness();

        m_service.stop();
        QTRY_VERIFY_WITH_TIMEOUT(m_bar->isVisible(), kWaitMs);
        QCOMPARE(lost.count(), 1);
        QVERIFY2(m_bar->text().startsWith(kLost + QStringLiteral(" (0:0")), qPrintable(m_bar->text()));
        QVERIFY(!m_area->isEnabled());
        QVERIFY(m_bar->shade()->isVisible());
        QCOMPARE(m_bar->shade()->geometry(), m_area->geometry());
        // Dimmed as the user sees the window.
        const QPoint seen = m_area->mapTo(m_window.get(), inArea);
        QVERIFY(m_window->grab().toImage().pixelColor(seen).lightness() < litness);
        // The bar is above the area, which is no smaller for it.
        QVERIFY(m_bar->geometry().bottom() < m_area->geometry().top());

        // A click where the button is lands on the shade: refused, with a notice.
        const QPoint onButton = m_play->mapTo(m_window.get(), m_play->rect().center());
        QCOMPARE(m_window->childAt(onButton), m_bar->shade());
        QTest::mouseClick(m_bar->shade(), Qt::LeftButton, {},
                          m_bar->shade()->mapFrom(m_window.get(), onButton));
        QCOMPARE(played.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(CornerNotices::shownTexts().contains(QStringLiteral(
                                     "Not available while the connection to the local service is lost.")),
                                 kWaitMs);
        // The time since the link went counts up.
        QVERIFY(m_bar->isTicking());
        // (A loaded machine may hold the GUI thread past a whole second: every time read
        // is then no smaller than the one before, up to two seconds.)
        const QRegularExpression since(QRegularExpression::escape(kLost) +
                                       QStringLiteral(" \\((\\d+):(\\d\\d)\\)$"));
        int shownSeconds = 0;
        bool countsUp = true;
        const auto readTime = [&] {
            const QRegularExpressionMatch match = since.match(m_bar->text());
            const int seconds = match.captured(1).toInt() * 60 + match.captured(2).toInt();
            countsUp = countsUp && match.hasMatch() && seconds >= shownSeconds;
            shownSeconds = qMax(shownSeconds, seconds);
            return !countsUp || shownSeconds >= 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readTime(), kWaitMs);
        QVERIFY2(countsUp, qPrintable(m_bar->text()));

        QVERIFY(m_service.start());
        QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, kWaitMs);
        QCOMPARE(m_bar->text(), QStringLiteral("Reconnected"));
        QVERIFY(m_bar->isVisible());
        QVERIFY(m_area->isEnabled());
        QVERIFY(!m_bar->shade()->isVisible());
        QTest::mouseClick(m_play, Qt::LeftButton);
        QCOMPARE(played.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->isVisible(), ConnectionBar::kReconnectedMs + kWaitMs);
        QCOMPARE(lost.count(), 1);
        QVERIFY(!m_bar->isTicking());
    }

    // A session that ends while the link is lost (logout, switch of user) leaves nothing
    // to reconnect to: the band goes at once, without "Reconnected", and the area is
    // usable again.
    void sessionEndedWhileLost()
    {
        QSignalSpy back(m_bar, &ConnectionBar::reconnected);
        m_service.stop();
        QTRY_VERIFY_WITH_TIMEOUT(m_bar->isLinkLost(), kWaitMs);
        QVERIFY(!m_area->isEnabled());

        m_sdk->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->isVisible(), kWaitMs);
        QVERIFY(!m_bar->isLinkLost());
        QVERIFY(m_area->isEnabled());
        QVERIFY(!m_bar->shade()->isVisible());
        QVERIFY(!m_bar->isTicking());
        QCOMPARE(back.count(), 0);
    }

    // A band made while the link is already lost (a window built meanwhile) says so and
    // dims its area at once.
    void bandMadeWhileLost()
    {
        m_service.stop();
        QTRY_VERIFY_WITH_TIMEOUT(m_link->isLost(), kWaitMs);
        QWidget window;
        auto* area = new QWidget(&window);
        auto* bar = new ConnectionBar(m_link.get(), area, &window);
        window.show();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->text().startsWith(kLost));
        QVERIFY(!area->isEnabled());
        QVERIFY(bar->shade()->isVisible());
    }

private:
    ServiceFixture m_service;
    std::string m_token;
    std::unique_ptr<IPfClientSdk> m_sdk;
    std::unique_ptr<SdkLinkState> m_link;
    std::unique_ptr<QWidget> m_window;
    QWidget* m_area = nullptr;
    QPushButton* m_play = nullptr;
    ConnectionBar* m_bar = nullptr;
};

KV_TEST_MAIN(TestConnectionBar)
#include "tst_connectionbar.moc"
