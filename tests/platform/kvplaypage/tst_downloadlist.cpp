#include "ClientData.h"
#include "ExportModel.h"
#include "KvDownLoadListWidget.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "ServiceFixture.h"
#include "SkinMgr.h"

#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// How many pixels of the list show exactly that colour (the reason of a failed task is
// the only text painted in the alarm colour).
int pixelsOf(QListView* list, const QColor& colour)
{
    const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            count += QColor(shot.pixel(x, y)) == colour ? 1 : 0;
    }
    return count;
}

} // namespace

class TestDownloadList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void failedTaskStaysWithItsReason();

private:
    ServiceFixture m_service;
    QTemporaryDir m_dir;
};

void TestDownloadList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_service.isRunning());
    QVERIFY(m_service.logInClient());
}

void TestDownloadList::failedTaskStaysWithItsReason()
{
    const std::string channel = kvClientData()->GetPreviewTree()->GetChannels().first()->GetNodeGuid();
    ExportModel* model = kvExportModel();
    QSignalSpy shown(model, &ExportModel::sig_downLoadState);
    QSignalSpy failed(model, &ExportModel::sig_taskFailed);
    KvDownLoadListWidget list;
    list.resize(480, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QColor alarm(SkinMgr::alarmRedColor());

    QString savePath = m_dir.path() + QStringLiteral("/");
    QCOMPARE(model->createExportTasks(channel, 1706400000, 1706400060, savePath), 0);
    QCOMPARE(list.shownTasks(), 1);
    QCOMPARE(pixelsOf(list.listView(), alarm), 0);

    // The service is gone when the task starts: the task fails.
    m_service.stop();
    model->startCurDownload(0);
    QVERIFY(failed.wait(LibWebCommMgr::requestTimeoutMs() + 2000));
    QVERIFY(m_service.restart());
    QCOMPARE(int(model->task(0).state), int(ExportModel::Failed));
    QVERIFY(!model->task(0).error.isEmpty());

    // It stays in the list, its reason painted where the bar was, and the download
    // button's signal keeps the list reachable.
    QCOMPARE(list.shownTasks(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(list.listView(), alarm) > 0, 2000);
    QVERIFY(model->hasTasksToShow());
    QCOMPARE(shown.last().first().toBool(), true);

    // The user clears it: the list is empty and the button may go.
    list.listView()->setCurrentIndex(model->index(0));
    auto* remove = list.findChild<QPushButton*>(QStringLiteral("downLoadRemoveBtn"));
    QVERIFY(remove && remove->isEnabled());
    remove->click();
    QCOMPARE(list.shownTasks(), 0);
    QVERIFY(list.findChild<QLabel*>(QStringLiteral("downLoadEmpty"))->isVisible());
    QCOMPARE(shown.last().first().toBool(), false);
}

KV_TEST_MAIN(TestDownloadList)
#include "tst_downloadlist.moc"
