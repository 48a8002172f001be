// What a record export writes: a playable MJPEG AVI of the period, its frames showing the
// channel's feed with the channel's name and the time, written without stalling the
// service.
#include "KvTestMain.h"
#include "MjpegAviWriter.h"
#include "service/ExportManager.h"
#include "service/RecordingVideo.h"
#include "service/ServiceState.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// A read past the end gives 0, so parseAvi() can follow offsets found in a damaged file without
// checking each one first.
quint32 u32At(const QByteArray& data, qsizetype at)
{
    return at + 4 <= data.size() ? qFromLittleEndian<quint32>(data.constData() + at) : 0;
}

// What a reader finds in an AVI file, from its own chunks.
struct AviInfo
{
    // Set at the very end of parseAvi(). When parsing stops early it stays false while the fields
    // read so far keep their values, so tests check it before the rest.
    bool wellFormed = false;
    quint32 riffSize = 0;
    quint32 totalFrames = 0; // avih
    quint32 width = 0;
    quint32 height = 0;
    // Frames per second are rate / scale, and length * scale / rate is the running time in
    // seconds: 40 frames at 4 / 1 last 10 s.
    quint32 scale = 0; // strh
    quint32 rate = 0;
    quint32 length = 0;
    QList<QByteArray> frames;  // the 00dc chunks of movi
    // Collected through the index and not by walking movi, so comparing it with frames shows that
    // the index reaches each frame, in order.
    QList<QByteArray> indexed; // the frames idx1 points at
};

// Near or past the end the result is shorter than four bytes or empty, so it compares unequal to a
// chunk name.
QByteArray fourCcAt(const QByteArray& data, qsizetype at)
{
    return data.mid(at, 4);
}

// Walks the top-level chunks after the RIFF header, reads the stream's numbers from hdrl, collects
// the frames of movi and then looks them up again through idx1. It returns at the first thing that
// does not fit.
AviInfo parseAvi(const QByteArray& data)
{
    AviInfo info;
    if (fourCcAt(data, 0) != "RIFF" || fourCcAt(data, 8) != "AVI ")
        return info;
    info.riffSize = u32At(data, 4);
    qsizetype moviStart = -1;
    // Skips "RIFF", the size and "AVI ", four bytes each.
    qsizetype at = 12;
    bool indexFound = false;
    while (at + 8 <= data.size()) {
        const QByteArray id = fourCcAt(data, at);
        const quint32 size = u32At(data, at + 4);
        // A chunk that claims more bytes than the file has left means a cut-off file. Checking it
        // here keeps the loops below inside the data.
        if (at + 8 + qsizetype(size) > data.size())
            return info;
        if (id == "LIST" && fourCcAt(data, at + 8) == "hdrl") {
            // A LIST has an 8-byte header and a 4-byte type, so its first chunk begins 12 bytes
            // in.
            const qsizetype avih = at + 12;
            if (fourCcAt(data, avih) != "avih")
                return info;
            // The fields are counted from the chunk's data, which starts 8 bytes after its name:
            // the frame count at 16, the width at 32, the height at 36.
            info.totalFrames = u32At(data, avih + 8 + 16);
            info.width = u32At(data, avih + 8 + 32);
            info.height = u32At(data, avih + 8 + 36);
            // Past avih's header and data comes the stream's own LIST, whose 12 bytes of header
            // and type are skipped. With 56 bytes of avih data, strh lies at avih + 76.
            const qsizetype strh = avih + 8 + u32At(data, avih + 4) + 12;
            if (fourCcAt(data, strh) != "strh" || fourCcAt(data, strh + 8) != "vids" ||
                fourCcAt(data, strh + 12) != "MJPG")
                return info;
            info.scale = u32At(data, strh + 8 + 20);
            info.rate = u32At(data, strh + 8 + 24);
            info.length = u32At(data, strh + 8 + 32);
        } else if (id == "LIST" && fourCcAt(data, at + 8) == "movi") {
            // Points at the word "movi" and not at the LIST header, because the index offsets are
            // counted from there: the first frame has offset 4.
            moviStart = at + 8;
            for (qsizetype c = at + 12; c + 8 <= at + 8 + qsizetype(size);) {
                const quint32 frameSize = u32At(data, c + 4);
                if (fourCcAt(data, c) != "00dc")
                    return info;
                info.frames.append(data.mid(c + 8, frameSize));
                // Chunks start at even offsets, so an odd frame is followed by a pad byte that its
                // size leaves out: 101 bytes take 8 + 101 + 1 = 110.
                c += 8 + frameSize + (frameSize % 2);
            }
        } else if (id == "idx1") {
            // Index offsets need the position of movi, so an index found before it does not count.
            indexFound = moviStart >= 0;
            // Each entry has 16 bytes: the chunk's name, flags, its offset and its size. Name and
            // size must agree with the chunk the entry points at.
            for (qsizetype e = at + 8; e + 16 <= at + 8 + qsizetype(size); e += 16) {
                const qsizetype chunk = moviStart + u32At(data, e + 8);
                if (fourCcAt(data, e) != "00dc" || fourCcAt(data, chunk) != "00dc" ||
                    u32At(data, chunk + 4) != u32At(data, e + 12))
                    return info;
                info.indexed.append(data.mid(chunk + 8, u32At(data, e + 12)));
            }
        }
        at += 8 + size + (size % 2);
    }
    // The walk must end exactly at the end of the file, so a few stray bytes after the last chunk
    // fail it, as does a missing index.
    info.wellFormed = at == data.size() && indexFound;
    return info;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mean difference of two pictures' pixels inside rect, 0..255.
double difference(const QImage& a, const QImage& b, const QRect& rect)
{
    double sum = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    // Averaged over the three colours as well as the pixels: in a rect of two pixels, a change of
    // 30 in one pixel's red gives 30 / (3 * 2 * 1) = 5. Both pictures must cover rect.
    return sum / (3.0 * rect.width() * rect.height());
}

// A device that takes only so many bytes, like a disk that fills up.
class FullDevice : public QBuffer
{
public:
    explicit FullDevice(qint64 room) : m_room(room) {}

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        // A write that does not fit is refused as a whole: with room for 100 bytes and 90 written,
        // 20 more return -1 and none of them is stored.
        if (pos() + len > m_room)
            return -1;
        return QBuffer::writeData(data, len);
    }

private:
    qint64 m_room;
};

ChannelRef testChannel(const QString& name)
{
    ChannelRef channel;
    channel.deviceGuid = QStringLiteral("dev-1");
    channel.channelGuid = QStringLiteral("chan-1");
    channel.channelNo = 3;
    channel.name = name;
    return channel;
}

} // namespace

// Drives ExportManager, RecordingVideo and MjpegAviWriter directly, without a service or requests.
// Finished files are read back with parseAvi(), which shares no code with the writer, so a mistake
// in the layout is not repeated on the reading side.
class tst_ExportVideo : public QObject
{
    Q_OBJECT

private:
    // Runs an export of [start, end) into folder and returns its finished task ({} when
    // it did not end in time).
    QJsonObject runExport(ExportManager& exports, quint32 start, quint32 end, const QString& folder)
    {
        QString error;
        const QString taskId =
            exports.start(testChannel(QStringLiteral("Front door")), start, end, folder, &error);
        // A refused start gives an empty id. Returning {} at once spares the caller the timeout,
        // and its comparison with "done" fails just the same.
        if (taskId.isEmpty())
            return {};
        QJsonObject task;
        const bool ended = QTest::qWaitFor(
            [&] {
                task = exports.task(taskId);
                return task.value(QStringLiteral("state")).toString() != QLatin1String("running");
            },
            10000 * KvTest::kSlowdown);
        return ended ? task : QJsonObject();
    }

private slots:
    // seconds; the frames and their rate. frames * scale / rate is the period every time.
    void plan_data()
    {
        QTest::addColumn<quint32>("seconds");
        QTest::addColumn<int>("frames");
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<quint32>("scale");
        QTest::newRow("one second") << 1u << 4 << 4u << 1u;
        QTest::newRow("ten seconds") << 10u << 40 << 4u << 1u;
        QTest::newRow("an hour") << 3600u << 14400 << 4u << 1u;
        // Four frames a second reach 14400 in an hour. Beyond that the number stays there and the
        // rate drops instead: 14400 frames at 14400 / 3601 a second last 3601 s.
        QTest::newRow("an hour and a second") << 3601u << 14400 << 14400u << 3601u;
        QTest::newRow("a day") << 86400u << 14400 << 1u << 6u;
        // 14400 / 4294967295 is reduced by 15, their greatest common divisor, to 960 / 286331153,
        // so both parts fit the 32-bit fields of the header.
        QTest::newRow("the longest period") << 0xffffffffu << 14400 << 960u << 286331153u;
        // An empty period has no frames and a rate of 0, so the checks in plan() that relate
        // frames to time are left out for it.
        QTest::newRow("empty") << 0u << 0 << 0u << 1u;
    }
    void plan()
    {
        QFETCH(quint32, seconds);
        QFETCH(int, frames);
        QFETCH(quint32, rate);
        QFETCH(quint32, scale);
        const RecordingVideo::Plan plan = RecordingVideo::plan(seconds);
        QCOMPARE(plan.frames, frames);
        QCOMPARE(plan.rate, rate);
        QCOMPARE(plan.scale, scale);
        if (frames > 0) {
            // Compared as products, so nothing is lost to division, and in 64 bits: 14400 *
            // 286331153 is far beyond 32.
            QCOMPARE(quint64(plan.frames) * plan.scale, quint64(seconds) * plan.rate);
            QCOMPARE(RecordingVideo::frameTimeMs(1000, seconds, plan, 0), qint64(1000) * 1000);
            // The index one past the last frame falls on the end of the period: for ten seconds
            // from 1000, frame 40 is at 1010000 ms. The last frame itself therefore lies before
            // the end.
            QCOMPARE(RecordingVideo::frameTimeMs(1000, seconds, plan, frames),
                     (qint64(1000) + seconds) * 1000);
        }
    }

    // The export's file is a whole AVI whose frames fill the period, each a JPEG picture.
    void exportIsAnMjpegAvi_data()
    {
        QTest::addColumn<quint32>("seconds");
        QTest::newRow("one second") << 1u;
        QTest::newRow("ten seconds") << 10u;
        QTest::newRow("a minute") << 60u;
    }
    void exportIsAnMjpegAvi()
    {
        QFETCH(quint32, seconds);
        ExportManager exports;
        QTemporaryDir out;
        const quint32 start = 1767261600;
        const QJsonObject task = runExport(exports, start, start + seconds, out.path());
        QCOMPARE(task.value(QStringLiteral("state")).toString(), QStringLiteral("done"));
        QCOMPARE(task.value(QStringLiteral("progress")).toInt(), 100);
        const QString path = task.value(QStringLiteral("filePath")).toString();
        // Given a folder, the manager makes up the name itself, with the space of "Front door"
        // turned into an underscore.
        QCOMPARE(QFileInfo(path).fileName(),
                 QStringLiteral("Front_door_%1_%2.avi").arg(start).arg(start + seconds));
        const QByteArray data = contentOf(path);
        const AviInfo avi = parseAvi(data);
        QVERIFY(avi.wellFormed);
        QCOMPARE(qsizetype(avi.riffSize), data.size() - 8);
        const int frames = int(seconds) * RecordingVideo::kFramesPerSecond;
        QCOMPARE(avi.totalFrames, quint32(frames));
        QCOMPARE(avi.length, quint32(frames));
        QCOMPARE(avi.frames.size(), frames);
        QCOMPARE(avi.indexed, avi.frames);
        // The playing time a reader works out from the header must be the period: 240 frames at 4
        // a second for a minute.
        QCOMPARE(double(avi.length) * avi.scale / avi.rate, double(seconds));
        QCOMPARE(QSize(int(avi.width), int(avi.height)), RecordingVideo::kFrameSize);
        for (const QByteArray& frame : std::as_const(avi.frames)) {
            // Data that does not decode gives a null image of size 0 x 0, so the size check
            // catches broken frames too.
            const QImage picture = QImage::fromData(frame, "JPEG");
            QCOMPARE(picture.size(), RecordingVideo::kFrameSize);
        }
        // The feed moves: the last frame is not the first.
        const QImage first = QImage::fromData(avi.frames.first(), "JPEG");
        const QImage last = QImage::fromData(avi.frames.last(), "JPEG");
        QVERIFY(difference(first, last, first.rect()) > 1.0);
    }

    // The caption holds the name and the time: frames differing in either differ there.
    void captionShowsNameAndTime_data()
    {
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<qint64>("otherTimeMs");
        QTest::addColumn<bool>("nameDiffers");
        QTest::addColumn<bool>("timeDiffers");
        const qint64 t = 1767261600000;
        QTest::newRow("same") << QStringLiteral("Front door") << t << false << false;
        QTest::newRow("other name") << QStringLiteral("Back yard") << t << true << false;
        QTest::newRow("a second later") << QStringLiteral("Front door") << t + 1000 << false << true;
        QTest::newRow("a name outside ASCII") << QStringLiteral("Tür vorn") << t << true << false;
    }
    void captionShowsNameAndTime()
    {
        QFETCH(QString, otherName);
        QFETCH(qint64, otherTimeMs);
        QFETCH(bool, nameDiffers);
        QFETCH(bool, timeDiffers);
        const qint64 t = 1767261600000;
        // Both pictures share the first two arguments, so a difference between them comes from the
        // name or the time.
        const QImage a = RecordingVideo::frame(QStringLiteral("chan-1"), 1, QStringLiteral("Front door"), t);
        const QImage b = RecordingVideo::frame(QStringLiteral("chan-1"), 1, otherName, otherTimeMs);
        // The name is drawn within rows 0 to 19 and the time within rows 22 to 41. Each strip is
        // checked both ways: a second later the time must change while the name strip stays as it
        // was, although the feed has moved on.
        const QRect nameLine(0, 0, a.width(), 20);
        const QRect timeLine(0, 22, a.width(), 20);
        QCOMPARE(difference(a, b, nameLine) > 1.0, nameDiffers);
        QCOMPARE(difference(a, b, timeLine) > 1.0, timeDiffers);
    }

    // Long exports are written in slices, one task at a time however many run: the event
    // loop keeps turning, and each task's progress climbs in order to 100.
    void longExportsKeepTheEventLoopTurning_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<quint32>("seconds");
        QTest::newRow("one of ten minutes") << 1 << 600u;
        QTest::newRow("six of two minutes") << 6 << 120u;
    }
    void longExportsKeepTheEventLoopTurning()
    {
        QFETCH(int, tasks);
        QFETCH(quint32, seconds);
        ExportManager exports;
        QTemporaryDir out;
        QHash<QString, QList<QJsonObject>> frames;
        // Connected before the first start(), because the message with progress 0 is expected too.
        // The messages are sorted by task, since those of several tasks can interleave.
        connect(&exports, &ExportManager::progress, this, [&frames](const QJsonObject& frame) {
            frames[frame.value(QStringLiteral("taskId")).toString()].append(frame);
        });
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(5);
        // The timer can fire only when the event loop turns, so the longest time between two ticks
        // shows how long a single piece of work held it.
        connect(&ticker, &QTimer::timeout, this, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        sinceTick.start();
        ticker.start();
        QStringList ids;
        for (int i = 0; i < tasks; ++i) {
            QString error;
            // The tasks share name, period and folder, so each must also end up with a file of its
            // own; the frame counts below are read from each task's path.
            ids.append(exports.start(testChannel(QStringLiteral("Front door")), 1767261600,
                                     1767261600 + seconds, out.path(), &error));
            QVERIFY2(!ids.last().isEmpty(), qPrintable(error));
        }
        const auto running = [&] {
            return std::any_of(ids.cbegin(), ids.cend(), [&](const QString& id) {
                return exports.task(id).value(QStringLiteral("state")).toString() == QLatin1String("running");
            });
        };
        // This wait runs the event loop that both the ticker and the export slices depend on.
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 30000 * KvTest::kSlowdown);
        ticker.stop();
        // One slice (ExportManager::kSliceMs) and a frame, with room for a busy machine; six
        // tasks stepping each on its own would hold the loop for six slices in a row.
        QVERIFY2(longestGap < 80 * KvTest::kSlowdown, qPrintable(QStringLiteral("%1 ms").arg(longestGap)));
        for (const QString& id : std::as_const(ids)) {
            const QList<QJsonObject>& seen = frames.value(id);
            QList<int> progress;
            for (const QJsonObject& frame : seen) {
                QCOMPARE(frame.value(QStringLiteral("type")).toString(), QStringLiteral("exportProgress"));
                progress.append(frame.value(QStringLiteral("progress")).toInt());
            }
            // At least one message between the first and the last, so that a task jumping straight
            // from 0 to 100 would not pass.
            QVERIFY(seen.size() > 2);
            QCOMPARE(progress.first(), 0);
            QCOMPARE(progress.last(), 100);
            // Equal neighbours are allowed, as several slices may fall within one percent.
            QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
            QCOMPARE(seen.last().value(QStringLiteral("state")).toString(), QStringLiteral("done"));
            for (qsizetype i = 0; i + 1 < seen.size(); ++i)
                QCOMPARE(seen.at(i).value(QStringLiteral("state")).toString(), QStringLiteral("running"));
            const QString path = exports.task(id).value(QStringLiteral("filePath")).toString();
            QCOMPARE(parseAvi(contentOf(path)).frames.size(),
                     int(seconds) * RecordingVideo::kFramesPerSecond);
        }
    }

#ifdef Q_OS_UNIX
    // A task whose file cannot be written to the end (here: the process's file size limit,
    // as a full disk would) fails, says so, and leaves no partial file behind.
    void failedExportRemovesItsFile()
    {
        ExportManager exports;
        QTemporaryDir out;
        QList<QJsonObject> frames;
        connect(&exports, &ExportManager::progress, this,
                [&frames](const QJsonObject& frame) { frames.append(frame); });
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default this signal ends the process. Ignored, it lets the write beyond the limit
        // fail with an error that the export can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        // Lowers the soft limit only; the hard one stays, so the old value can be restored without
        // privileges.
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString error;
        // Announced before the export starts. Qt Test also fails the test if the warning never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^export failed: ")));
        const QString taskId = exports.start(testChannel(QStringLiteral("Front door")), 1767261600,
                                             1767261600 + 60, out.path(), &error);
        QJsonObject task;
        const bool ended = QTest::qWaitFor(
            [&] {
                task = exports.task(taskId);
                return task.value(QStringLiteral("state")).toString() != QLatin1String("running");
            },
            10000 * KvTest::kSlowdown);
        ::setrlimit(RLIMIT_FSIZE, &before);
        // The limit and the handler hold for the whole process, so both are put back before the
        // first check that could return early.
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!taskId.isEmpty());
        QVERIFY(ended);
        QCOMPARE(task.value(QStringLiteral("state")).toString(), QStringLiteral("failed"));
        QVERIFY(task.value(QStringLiteral("progress")).toInt() < 100);
        // The task still names the file it was writing, which lets the next check look for exactly
        // that path.
        QVERIFY(!task.value(QStringLiteral("filePath")).toString().isEmpty());
        QVERIFY(!QFile::exists(task.value(QStringLiteral("filePath")).toString()));
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(frames.last().value(QStringLiteral("state")).toString(), QStringLiteral("failed"));
    }
#endif

    // The writer reports a device that stops taking bytes, at any point of the file.
    void writerReportsAFullDevice_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::newRow("no room for the headers") << qint64(100);
        QTest::newRow("full in the frames") << qint64(20000);
        QTest::newRow("no room for the index") << qint64(-16); // relative to the frames' end
    }
    void writerReportsAFullDevice()
    {
        QFETCH(qint64, room);
        const QByteArray frame = RecordingVideo::jpeg(
            RecordingVideo::frame(QStringLiteral("chan-1"), 1, QStringLiteral("Front door"), 0));
        QVERIFY(!frame.isEmpty());
        constexpr int kFrames = 10;
        // A frame takes an 8-byte chunk header, its data and a pad byte when its size is odd: ten
        // frames of 5001 bytes come to 10 * 5010 = 50100.
        if (room < 0)
            room += 224 + kFrames * (8 + frame.size() + frame.size() % 2);
        FullDevice device(room);
        QVERIFY(device.open(QIODevice::ReadWrite));
        MjpegAviWriter writer(&device);
        bool ok = writer.begin(RecordingVideo::kFrameSize, 4);
        for (int i = 0; i < kFrames; ++i)
            ok = ok && writer.addFrame(frame);
        // After the first failure the remaining calls are skipped, so ok tells whether the whole
        // sequence went through.
        ok = ok && writer.finish();
        QVERIFY(!ok);
        // Once it has failed, the writer must go on refusing frames.
        QVERIFY(!writer.addFrame(frame));
    }
};

// As the class lives in a .cpp file, its moc output is included after it.
KV_TEST_MAIN(tst_ExportVideo)
#include "tst_exportvideo.moc"
