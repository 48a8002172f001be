#include "ClientData.h"
#include "ExportModel.h"
#include "KvTestMain.h"
#include "LibWebCommMgr.h"
#include "ServiceFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// The save path as the home page hands it over: every "/" turned into "\".
QString backslashed(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void resolveSavePath_data();
    void resolveSavePath();
    void refusedTasks_data();
    void refusedTasks();
    void taskRunsToTheEnd();
    void pausedTaskWaits();
    void unreachableServiceFails();

private:
    std::unique_ptr<ServiceFixture> m_service;
    std::string m_channel;
    QString m_channelName;
    // Shared by the tests, which therefore use different names inside it: run, paused.avi,
    // never.avi and plain.
    QTemporaryDir m_dir;
};

void TestExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_service = std::make_unique<ServiceFixture>();
    QVERIFY(m_service->isRunning());
    QVERIFY(m_service->logInClient());
    const auto channels = kvClientData()->GetPreviewTree()->GetChannels();
    QVERIFY(!channels.isEmpty());
    m_channel = channels.first()->GetNodeGuid();
    m_channelName = channels.first()->GetNodeName();
}

void TestExport::cleanupTestCase()
{
    kvLibWebCommMgr()->logout();
    m_service.reset();
}

void TestExport::resolveSavePath_data()
{
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<QString>("expected");

    const QString dir = m_dir.path();
    QTest::newRow("existing folder") << dir << dir + QStringLiteral("/Gate_1_100_200.avi");
    QTest::newRow("folder with trailing separator")
        << dir + QStringLiteral("/new/") << dir + QStringLiteral("/new/Gate_1_100_200.avi");
    QTest::newRow("file with backslashes")
        << backslashed(dir + QStringLiteral("/a/b.avi")) << dir + QStringLiteral("/a/b.avi");
    QTest::newRow("dot parts collapse")
        << dir + QStringLiteral("/x/../c.avi") << dir + QStringLiteral("/c.avi");
    QTest::newRow("relative") << QStringLiteral("records/c.avi") << QString();
    QTest::newRow("empty") << QStringLiteral("") << QString();
}

void TestExport::resolveSavePath()
{
    QFETCH(QString, savePath);
    QFETCH(QString, expected);
    // fromNativeSeparators turns backslashes round on Windows and does nothing elsewhere, so one
    // set of expected paths serves both.
    QCOMPARE(QDir::fromNativeSeparators(
                 ExportModel::resolveSavePath(savePath, QStringLiteral("Gate 1"), 100, 200)),
             expected);
}

void TestExport::refusedTasks_data()
{
    QTest::addColumn<QByteArray>("channel");
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<int>("result");

    const QByteArray channel = QByteArray::fromStdString(m_channel);
    QTest::newRow("no channel") << QByteArray() << 100u << 700u << m_dir.path()
                                << int(ExportModel::CREATE_NO_CHANNEL);
    QTest::newRow("unknown channel") << QByteArray("nope") << 100u << 700u << m_dir.path()
                                     << int(ExportModel::CREATE_NO_CHANNEL);
    QTest::newRow("end before start")
        << channel << 700u << 100u << m_dir.path() << int(ExportModel::CREATE_BAD_PERIOD);
    QTest::newRow("empty period") << channel << 700u << 700u << m_dir.path()
                                  << int(ExportModel::CREATE_BAD_PERIOD);
    QTest::newRow("empty path") << channel << 100u << 700u << QString() << int(ExportModel::CREATE_BAD_PATH);
    QTest::newRow("relative path") << channel << 100u << 700u << QStringLiteral("out\\x.avi")
                                   << int(ExportModel::CREATE_BAD_PATH);
    // A plain file stands where the folder would have to be made.
    QTest::newRow("folder below a file")
        << channel << 100u << 700u << m_dir.path() + QStringLiteral("/plain/sub/")
        << int(ExportModel::CREATE_BAD_FOLDER);
}

void TestExport::refusedTasks()
{
    QFETCH(QByteArray, channel);
    QFETCH(uint, start);
    QFETCH(uint, end);
    QFETCH(QString, savePath);
    QFETCH(int, result);

    QFile plain(m_dir.path() + QStringLiteral("/plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    ExportModel model;
    QSignalSpy asked(&model, &ExportModel::sig_p2pDownLoad);
    QCOMPARE(model.createExportTasks(channel.toStdString(), start, end, savePath), result);
    QVERIFY(!ExportModel::createResultText(result).isEmpty());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(asked.count(), 0);
}

void TestExport::taskRunsToTheEnd()
{
    ExportModel model;
    QSignalSpy asked(&model, &ExportModel::sig_p2pDownLoad);
    QSignalSpy downloading(&model, &ExportModel::sig_downLoadState);
    QSignalSpy finished(&model, &ExportModel::sig_downLoadTip);
    QString guidSeen;
    connect(&model, &ExportModel::sig_p2pDownLoad, this,
            [&guidSeen](char* guid, int) { guidSeen = QString::fromUtf8(guid); });

    QString savePath = backslashed(m_dir.path() + QStringLiteral("/run/"));
    QCOMPARE(model.createExportTasks(m_channel, 1706475599, 1706476199, savePath), 0);
    const QString expected =
        m_dir.path() + QStringLiteral("/run/%1_1706475599_1706476199.avi")
                           .arg(QString(m_channelName).replace(QLatin1Char(' '), QLatin1Char('_')));
    QCOMPARE(QDir::fromNativeSeparators(savePath), expected);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(1).toInt(), 0);
    QCOMPARE(guidSeen, QString::fromStdString(m_channel));
    QCOMPARE(model.data(model.index(0), ExportModel::StateRole).toInt(), int(ExportModel::Waiting));
    QCOMPARE(downloading.count(), 0); // a waiting task does not count as a download

    // The same file cannot be exported twice at once.
    QString again = savePath;
    QCOMPARE(model.createExportTasks(m_channel, 1706475599, 1706476199, again),
             int(ExportModel::CREATE_DUPLICATE));

    model.startCurDownload(0);
    QCOMPARE(downloading.count(), 1);
    QCOMPARE(downloading.first().first().toBool(), true);
    QVERIFY(finished.wait(10000));
    QCOMPARE(QDir::fromNativeSeparators(finished.first().first().toString()), expected);
    QCOMPARE(model.data(model.index(0), ExportModel::ProgressRole).toInt(), 100);
    QCOMPARE(model.data(model.index(0), ExportModel::StateRole).toInt(), int(ExportModel::Done));
    QCOMPARE(downloading.count(), 2);
    QCOMPARE(downloading.last().first().toBool(), false);
    const QFileInfo file(expected);
    QVERIFY(file.exists());
    QVERIFY(file.size() > 0);

    // A finished task is not started again, and a new one into the same file may follow.
    model.startCurDownload(0);
    QCOMPARE(downloading.count(), 2);
    QString next = savePath;
    QCOMPARE(model.createExportTasks(m_channel, 1706475599, 1706476199, next), 0);
}

void TestExport::pausedTaskWaits()
{
    ExportModel model;
    QSignalSpy downloading(&model, &ExportModel::sig_downLoadState);
    QSignalSpy finished(&model, &ExportModel::sig_downLoadTip);
    QString savePath = m_dir.path() + QStringLiteral("/paused.avi");
    QCOMPARE(model.createExportTasks(m_channel, 100, 160, savePath), 0);
    model.pauseDownload(0);
    QCOMPARE(model.data(model.index(0), ExportModel::StateRole).toInt(), int(ExportModel::Paused));
    QVERIFY(!finished.wait(500));
    QVERIFY(!QFileInfo::exists(savePath));
    QCOMPARE(downloading.count(), 0);

    model.startCurDownload(0);
    QVERIFY(finished.wait(10000));
    QVERIFY(QFileInfo::exists(savePath));
    QVERIFY(model.removeTask(0));
    QCOMPARE(model.rowCount(), 0);
}

void TestExport::unreachableServiceFails()
{
    ExportModel model;
    QSignalSpy failed(&model, &ExportModel::sig_taskFailed);
    QSignalSpy downloading(&model, &ExportModel::sig_downLoadState);
    QString savePath = m_dir.path() + QStringLiteral("/never.avi");
    QCOMPARE(model.createExportTasks(m_channel, 100, 160, savePath), 0);
    m_service->stop();
    model.startCurDownload(0);
    QVERIFY(failed.wait(LibWebCommMgr::requestTimeoutMs() + 2000));
    QCOMPARE(model.data(model.index(0), ExportModel::StateRole).toInt(), int(ExportModel::Failed));
    const QString reason = model.data(model.index(0), ExportModel::ErrorRole).toString();
    QVERIFY(!reason.isEmpty());
    QCOMPARE(failed.first().at(1).toString(), reason);
    QVERIFY(model.data(model.index(0), Qt::ToolTipRole).toString().contains(reason));
    // The failed task stays, with its reason, and keeps the download list in sight...
    QCOMPARE(downloading.count(), 1);
    QCOMPARE(downloading.first().first().toBool(), true);
    QVERIFY(model.hasTasksToShow());
    QVERIFY(!model.isDownloading());
    QVERIFY(!QFileInfo::exists(savePath));
    // ...until the user removes it.
    QVERIFY(model.removeTask(0));
    QCOMPARE(downloading.count(), 2);
    QCOMPARE(downloading.last().first().toBool(), false);
    QVERIFY(m_service->restart());
}

KV_TEST_MAIN(TestExport)
#include "tst_export.moc"
