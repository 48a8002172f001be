/*
 * Runs the playback window against real media: a generated demo video, broken and silent files, an
 * exported recording and an AVI written on the spot. A test builds its own dialog, hands it a
 * path, then reaches the player, slider, button and labels inside as child objects and compares
 * what they show with the player's state. Loading and playing go on in the event loop, so a check
 * on them first waits for a state or position and then compares. The tests share no members, only
 * the helper functions and the media folder beside the executable.
 */
#include "KvTestMain.h"
#include "MjpegAviWriter.h"
#include "ServiceFixture.h"
#include "dialogs/PlayVideoDialog.h"
#include "service/RecordingVideo.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>
#include <QVideoWidget>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Upper bound for one wait. The QTRY macros poll and return as soon as the condition holds, so a
// passing run rarely spends this time.
constexpr int kWaitMs = 5000;
// An unplayable file is reported by the decoder, or at the latest by the load time-out.
constexpr int kNoticeWaitMs = PlayVideoDialog::kLoadTimeoutMs + kWaitMs;
// Nominal length of demo.avi. The measured duration may differ by 200 ms, while the time label has
// to read exactly 00:04.
constexpr qint64 kDemoDurationMs = 4000;

// The sample media written at build time next to the executables.
QString mediaFile(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/media/") + name;
}

// The player belongs to the dialog, so the returned pointer dies with it. It is null if the dialog
// has no such child.
QMediaPlayer* playerOf(PlayVideoDialog& dlg)
{
    return dlg.findChild<QMediaPlayer*>();
}

QPushButton* playPauseOf(PlayVideoDialog& dlg)
{
    return dlg.findChild<QPushButton*>(QString::fromLatin1(PlayVideoDialog::kPlayPauseButtonName));
}

QSlider* sliderOf(PlayVideoDialog& dlg)
{
    return dlg.findChild<QSlider*>(QString::fromLatin1(PlayVideoDialog::kSliderName));
}

// The button's image is known only from its style sheet. The searched name includes the extension,
// so /replay_play_pause.png does not match as the play image.
bool showsPlayImage(PlayVideoDialog& dlg)
{
    return playPauseOf(dlg)->styleSheet().contains(QStringLiteral("/replay_play.png"));
}

bool showsPauseImage(PlayVideoDialog& dlg)
{
    return playPauseOf(dlg)->styleSheet().contains(QStringLiteral("/replay_play_pause.png"));
}

// Returns before the file has loaded; a caller has to wait for a state, duration or position
// before it checks one. The dialog is held by pointer because a widget can be neither copied nor
// moved.
std::unique_ptr<PlayVideoDialog> startDemo()
{
    auto dlg = std::make_unique<PlayVideoDialog>();
    dlg->show();
    dlg->playVideo(mediaFile(QStringLiteral("demo.avi")));
    return dlg;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself but supplies the rows for the slot of the same name.
class TestPlayVideoDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatedToneIsATwoSecondSound();
    void startsEmpty();
    void playsTheFileWithThePauseImage();
    void pauseAndResumeKeepThePosition();
    void sliderMovesThePosition();
    void endStopsWithThePlayImageAndPlaysAgainFromTheStart();
    void unplayableFileShowsANotice_data();
    void unplayableFileShowsANotice();
    void fileThatNeverLoadsShowsANotice();
    void twoWindowsPlayIndependently();
    void playsAnExportedRecording();
    void playsAVideoAtAFractionalRate();
    void timeText_data();
    void timeText();
    void showsThePositionAndTheLength();
    void isDraggedByThePointer();
};

// A failure here makes Qt Test skip the tests that follow, so missing media shows up as one clear
// message instead of a row of time-outs.
void TestPlayVideoDialog::initTestCase()
{
    QVERIFY2(QFile::exists(mediaFile(QStringLiteral("demo.avi"))), "media/demo.avi was not generated");
    QVERIFY2(QFile::exists(mediaFile(QStringLiteral("tone.wav"))), "media/tone.wav was not generated");
}

void TestPlayVideoDialog::generatedToneIsATwoSecondSound()
{
    // Decoded rather than played: the sound needs no audio device this way.
    QAudioDecoder decoder;
    decoder.setSource(QUrl::fromLocalFile(mediaFile(QStringLiteral("tone.wav"))));
    qint64 decodedUs = 0;
    int sampleRate = 0;
    // The decoder delivers the sound in pieces. Each read takes one buffer, and the durations, in
    // microseconds, add up to the whole length.
    connect(&decoder, &QAudioDecoder::bufferReady, &decoder, [&] {
        const QAudioBuffer buffer = decoder.read();
        decodedUs += buffer.duration();
        sampleRate = buffer.format().sampleRate();
    });
    // The spy exists before the start, so an early finish is not missed.
    QSignalSpy finished(&decoder, &QAudioDecoder::finished);
    decoder.start();
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(decoder.error(), QAudioDecoder::NoError);
    QCOMPARE(sampleRate, 44100);
    // Two seconds are 2000000 microseconds, with 50 ms of tolerance: 1960000 passes and 1940000
    // fails.
    QVERIFY(qAbs(decodedUs - 2000000) <= 50000);
}

void TestPlayVideoDialog::startsEmpty()
{
    // The dialog is not shown here, so the size and the frameless flag have to come from its
    // construction.
    PlayVideoDialog dlg;
    QCOMPARE(dlg.size(), QSize(800, 600));
    QVERIFY(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(playerOf(dlg)->source().isEmpty());
    QCOMPARE(playerOf(dlg)->playbackState(), QMediaPlayer::StoppedState);
}

void TestPlayVideoDialog::playsTheFileWithThePauseImage()
{
    auto dlg = startDemo();
    QMediaPlayer* player = playerOf(*dlg);
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, kWaitMs);
    QVERIFY(showsPauseImage(*dlg));
    // The duration is known only once the file has loaded, which may be after the state has
    // changed, hence a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player->duration() - kDemoDurationMs) <= 200, kWaitMs);
    // The slider's range is in milliseconds, so a slider value is a player position without
    // conversion.
    QCOMPARE(sliderOf(*dlg)->maximum(), int(player->duration()));
    // A position of 300 ms shows that the video really runs. The slider is waited for separately
    // because it follows the player.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 300, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(sliderOf(*dlg)->value() >= 300, kWaitMs);
}

void TestPlayVideoDialog::pauseAndResumeKeepThePosition()
{
    auto dlg = startDemo();
    QMediaPlayer* player = playerOf(*dlg);
    // Far enough in that a resume from the paused position can be told from a restart at zero.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 500, kWaitMs);

    playPauseOf(*dlg)->click();
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PausedState, kWaitMs);
    QVERIFY(showsPlayImage(*dlg));
    const qint64 pausedAt = player->position();
    // Paused for half a second: the time the position would have run on.
    QTest::qWait(500);

    // Resumed, the video goes on from where it was paused: the first position the player
    // reports afterwards is the paused one plus no more than the time since the resume.
    QSignalSpy moved(player, &QMediaPlayer::positionChanged);
    // Started before the click, so the elapsed time is an upper bound for how long the video can
    // have run since the resume.
    QElapsedTimer sinceResume;
    sinceResume.start();
    playPauseOf(*dlg)->click();
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, kWaitMs);
    QVERIFY(showsPauseImage(*dlg));
    // The first report may have come during the wait for the playing state. The spy's wait only
    // counts new signals, so the list is looked at first.
    QVERIFY(!moved.isEmpty() || moved.wait(kWaitMs));
    const qint64 firstAfter = moved.first().first().toLongLong();
    // Paused at 520 with 60 ms elapsed, positions from 420 to 680 pass. A restart reports about 0,
    // and a position that ran on through the pause about 1020; both fail.
    QVERIFY2(firstAfter >= pausedAt - 100 && firstAfter <= pausedAt + sinceResume.elapsed() + 100,
             qPrintable(QStringLiteral("paused at %1, then %2 after %3 ms")
                            .arg(pausedAt)
                            .arg(firstAfter)
                            .arg(sinceResume.elapsed())));
    // The resumed video must also keep moving, not just report one plausible position.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= pausedAt + 300, kWaitMs);
}

void TestPlayVideoDialog::sliderMovesThePosition()
{
    auto dlg = startDemo();
    QMediaPlayer* player = playerOf(*dlg);
    // A slider clamps its value to its maximum, so 2500 can be set only after the file's length
    // has reached the slider.
    QTRY_VERIFY_WITH_TIMEOUT(sliderOf(*dlg)->maximum() > 3000, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, kWaitMs);

    // Set from code, without a press or drag: the dialog has to turn a plain change of value into
    // a seek.
    sliderOf(*dlg)->setValue(2500);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 2500, kWaitMs);
    // The upper bound leaves about a second for playing on after the seek and rejects a jump close
    // to the end.
    QVERIFY(player->position() < 3500);
}

void TestPlayVideoDialog::endStopsWithThePlayImageAndPlaysAgainFromTheStart()
{
    auto dlg = startDemo();
    QMediaPlayer* player = playerOf(*dlg);
    QTRY_VERIFY_WITH_TIMEOUT(sliderOf(*dlg)->maximum() > 3000, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, kWaitMs);
    // With a maximum of 4000 this seeks to 3500, so the end comes after half a second of play.
    sliderOf(*dlg)->setValue(sliderOf(*dlg)->maximum() - 500);

    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::StoppedState, kWaitMs);
    QVERIFY(showsPlayImage(*dlg));
    // Reaching the end stops the player but leaves the window open, so that the button can start
    // the video again.
    QVERIFY(dlg->isVisible());

    playPauseOf(*dlg)->click();
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, kWaitMs);
    QVERIFY(showsPauseImage(*dlg));
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, kWaitMs);
    // The old position was close to 4000, so a value under 2000 shows that the video began again
    // from the start.
    QVERIFY(player->position() < 2000);
}

void TestPlayVideoDialog::unplayableFileShowsANotice_data()
{
    QTest::addColumn<QByteArray>("content");
    // 32 characters repeated 64 times give 2048 bytes without any video structure, under a name
    // that ends in .avi.
    QTest::newRow("not a video") << QByteArray("this is plain text, not a video\n").repeated(64);
    // The length is given because the text holds zero bytes: without it the array would end after
    // five bytes. The 16 bytes are the RIFF size header, the AVI type and the start of a LIST
    // chunk with nothing behind it.
    QTest::newRow("cut off") << QByteArray("RIFF\x10\0\0\0AVI LIST", 16);
}

void TestPlayVideoDialog::unplayableFileShowsANotice()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("broken.avi"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out the buffered bytes, so the player finds the complete content.
    file.close();

    PlayVideoDialog dlg;
    dlg.show();
    dlg.playVideo(path);
    auto* notice = dlg.findChild<QLabel*>(QString::fromLatin1(PlayVideoDialog::kNoticeName));
    // Waits longer than the load time-out, since the notice may come from an error report or only
    // from that time-out.
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), kNoticeWaitMs);
    QVERIFY(!notice->text().isEmpty());
    // The notice replaces the picture, while the window itself stays open.
    QVERIFY(!dlg.findChild<QVideoWidget*>()->isVisible());
    QVERIFY(dlg.isVisible());
    QVERIFY(playerOf(dlg)->playbackState() != QMediaPlayer::PlayingState);

    // After a failure the button must neither start the player nor take the notice away.
    playPauseOf(dlg)->click();
    QVERIFY(playerOf(dlg)->playbackState() != QMediaPlayer::PlayingState);
    QVERIFY(notice->isVisible());
}

// A source that never delivers a byte (a pipe whose writer stays silent) keeps the
// decoder waiting without an error; the window says so once the load time-out passes.
void TestPlayVideoDialog::fileThatNeverLoadsShowsANotice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("silent.avi"));
    // The path is a named pipe, so opening it works as with a file but reading waits for a writer
    // to send something.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // Held open for writing, so that the player's open succeeds and its reads wait.
    const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR);
    // Opening a pipe for reading and writing does not wait for a partner on Linux; opening it for
    // writing alone would block here until a reader came.
    QVERIFY(writer >= 0);

    // Locals are destroyed in reverse order, so the guard declared after the dialog closes the
    // pipe before the dialog is destroyed.
    PlayVideoDialog dlg;
    // Closed before the window goes, also when a check fails: the player's reader then
    // sees the end of the pipe instead of waiting for ever.
    const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
    // Started before the source is set, so it measures both how long playVideo blocks and when the
    // notice appears.
    QElapsedTimer shown;
    shown.start();
    dlg.show();
    dlg.playVideo(path);
    QVERIFY2(shown.elapsed() < kWaitMs, "taking the source must not block the window");
    auto* notice = dlg.findChild<QLabel*>(QString::fromLatin1(PlayVideoDialog::kNoticeName));
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), kNoticeWaitMs);
    // The lower bound proves that the time-out raised the notice and not an early error. The 100
    // ms allow for timer inaccuracy.
    QVERIFY(shown.elapsed() >= PlayVideoDialog::kLoadTimeoutMs - 100);
    QVERIFY(!dlg.findChild<QVideoWidget*>()->isVisible());
    QVERIFY(playerOf(dlg)->playbackState() != QMediaPlayer::PlayingState);
}

void TestPlayVideoDialog::twoWindowsPlayIndependently()
{
    // The waits below need roughly 1.1 s of play from the second window, well inside the four
    // seconds of the demo, so it does not reach its end during the test.
    auto first = startDemo();
    auto second = startDemo();
    QMediaPlayer* firstPlayer = playerOf(*first);
    QMediaPlayer* secondPlayer = playerOf(*second);
    QTRY_VERIFY_WITH_TIMEOUT(firstPlayer->position() >= 300 && secondPlayer->position() >= 300, kWaitMs);

    playPauseOf(*first)->click();
    QTRY_COMPARE_WITH_TIMEOUT(firstPlayer->playbackState(), QMediaPlayer::PausedState, kWaitMs);
    QVERIFY(showsPlayImage(*first));
    QVERIFY(showsPauseImage(*second));
    // Baselines for both players: while the second moves on by 500 ms, the first may differ from
    // its paused position by 100 ms at most.
    const qint64 firstPausedAt = firstPlayer->position();
    const qint64 secondBefore = secondPlayer->position();
    QTRY_VERIFY_WITH_TIMEOUT(secondPlayer->position() >= secondBefore + 500, kWaitMs);
    QCOMPARE(secondPlayer->playbackState(), QMediaPlayer::PlayingState);
    QVERIFY(qAbs(firstPlayer->position() - firstPausedAt) <= 100);

    first->close();
    // Destroys the first dialog and its player, so firstPlayer must not be used from here on. The
    // second player has to keep running regardless.
    first.reset();
    const qint64 secondAfterClose = secondPlayer->position();
    QTRY_VERIFY_WITH_TIMEOUT(secondPlayer->position() >= secondAfterClose + 300, kWaitMs);
}

// A recording the service exported plays, and lasts as long as the period asked for.
void TestPlayVideoDialog::playsAnExportedRecording()
{
    ServiceFixture service;
    QVERIFY(service.isRunning());
    // The account has to exist before the login, and the login yields the token that the later
    // requests carry.
    QVERIFY(service.createSuperUser());
    const QString token = service.login(QStringLiteral("admin"), QStringLiteral("Admin@123"));
    QVERIFY(!token.isEmpty());
    // Takes the first channel of the first device in the first group. A missing level gives an
    // undefined value and thus an empty string, which the next check catches.
    const QString channel = service
                                .get(QStringLiteral("/api/devices"),
                                     token)[QStringLiteral("groups")][0][QStringLiteral("devices")][0]
                                           [QStringLiteral("channels")][0][QStringLiteral("guid")]
                                .toString();
    QVERIFY(!channel.isEmpty());
    QTemporaryDir out;
    QVERIFY(out.isValid());
    constexpr qint64 kPeriodMs = 10000;
    // The period is passed in seconds, from 1767261600 to 1767261610, while kPeriodMs stays in
    // milliseconds for the comparison with the player.
    const QJsonObject started =
        service.post(QStringLiteral("/api/export"),
                     {{QStringLiteral("channelId"), channel},
                      {QStringLiteral("start"), 1767261600},
                      {QStringLiteral("end"), 1767261600 + kPeriodMs / 1000},
                      {QStringLiteral("savePath"), out.filePath(QStringLiteral("clip.avi"))}},
                     token);
    // The default of -1 keeps a reply without a code from passing as 0, the success value.
    QCOMPARE(started.value(QStringLiteral("code")).toInt(-1), 0);
    QJsonObject task;
    // Polls until the state is no longer running and keeps the last reply in task. A reply without
    // a state also ends the wait and then fails the comparison with done.
    QVERIFY(QTest::qWaitFor(
        [&] {
            task = service.get(
                QStringLiteral("/api/export/") + started.value(QStringLiteral("taskId")).toString(), token);
            return task.value(QStringLiteral("state")).toString() != QLatin1String("running");
        },
        10000 * KvTest::kSlowdown));
    QCOMPARE(task.value(QStringLiteral("state")).toString(), QStringLiteral("done"));

    PlayVideoDialog dlg;
    dlg.show();
    // Plays the path the service reports for the finished task, not the one that was asked for.
    dlg.playVideo(task.value(QStringLiteral("filePath")).toString());
    QMediaPlayer* player = playerOf(dlg);
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, kWaitMs);
    // Within two frames of the period, at the export's few frames per second.
    QVERIFY2(qAbs(player->duration() - kPeriodMs) <= 500, qPrintable(QString::number(player->duration())));
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 300, kWaitMs);
    QVERIFY(!dlg.findChild<QLabel*>(QString::fromLatin1(PlayVideoDialog::kNoticeName))->isVisible());
    QVERIFY(dlg.findChild<QVideoWidget*>()->isVisible());
}

// A period longer than the export's full rate allows gets its frames at a fraction of a
// frame a second (rate / scale); the player takes that rate, so the length is still the
// period's.
void TestPlayVideoDialog::playsAVideoAtAFractionalRate()
{
    constexpr int kFrames = 40;
    constexpr quint32 kSeconds = 7201; // a frame every 180 s
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString path = out.filePath(QStringLiteral("long.avi"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    MjpegAviWriter writer(&file);
    // The rate is passed as a fraction, 40 frames over 7201 seconds, because a whole number of
    // frames per second cannot express it.
    QVERIFY(writer.begin(RecordingVideo::kFrameSize, kFrames, kSeconds));
    for (int i = 0; i < kFrames; ++i) {
        // The cast makes the sum 64 bits wide, which the multiplication by 1000 needs. The
        // division drops the remainder: frame 1 lies 180 s after the start and frame 39 at 7020 s.
        const qint64 timeMs = (1767261600 + qint64(i) * kSeconds / kFrames) * 1000;
        QVERIFY(writer.addFrame(RecordingVideo::jpeg(
            RecordingVideo::frame(QStringLiteral("chan-1"), 1, QStringLiteral("Front door"), timeMs))));
    }
    // The writer works on the open file, so it has to finish before the file is closed.
    QVERIFY(writer.finish());
    file.close();

    PlayVideoDialog dlg;
    dlg.show();
    dlg.playVideo(path);
    QMediaPlayer* player = playerOf(dlg);
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, kWaitMs);
    // One frame lasts 7201000 / 40 = 180025 ms. Two of them are allowed as error, so lengths from
    // 6840950 to 7561050 ms pass.
    const qint64 frameMs = qint64(kSeconds) * 1000 / kFrames;
    QVERIFY2(qAbs(player->duration() - qint64(kSeconds) * 1000) <= 2 * frameMs,
             qPrintable(QString::number(player->duration())));
}

void TestPlayVideoDialog::timeText_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("text");
    QTest::newRow("before the file is known") << qint64(0) << qint64(0) << QStringLiteral("00:00 / 00:00");
    // 1999 ms is shown as one second, so the label does not run ahead of the video.
    QTest::newRow("seconds, cut not rounded")
        << qint64(1999) << qint64(4000) << QStringLiteral("00:01 / 00:04");
    // 65000 ms is 1 minute 5 seconds and 200000 ms is 3 minutes 20 seconds.
    QTest::newRow("minutes") << qint64(65000) << qint64(200000) << QStringLiteral("01:05 / 03:20");
    // The length decides the format for both halves: 3723 s is 1:02:03, so the position of 61 s
    // gets an hour field as well.
    QTest::newRow("an hour or more") << qint64(61000) << qint64(3723000)
                                     << QStringLiteral("0:01:01 / 1:02:03");
    // A negative position counts as zero instead of giving a minus sign.
    QTest::newRow("a report below zero") << qint64(-40) << qint64(4000) << QStringLiteral("00:00 / 00:04");
}

void TestPlayVideoDialog::timeText()
{
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(QString, text);
    QCOMPARE(PlayVideoDialog::timeText(position, duration), text);
}

void TestPlayVideoDialog::showsThePositionAndTheLength()
{
    auto dlg = std::make_unique<PlayVideoDialog>();
    dlg->show();
    auto* time = dlg->findChild<QLabel*>(QString::fromLatin1(PlayVideoDialog::kTimeName));
    QVERIFY(time);
    QVERIFY(time->isVisible());
    QCOMPARE(time->text(), QStringLiteral("00:00 / 00:00"));

    dlg->playVideo(mediaFile(QStringLiteral("demo.avi")));
    QMediaPlayer* player = playerOf(*dlg);
    // Past one second, so that the label has left 00:00 by the time of the last check.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 1200, kWaitMs);
    // Paused so that the position stands still while it is compared with the label.
    playPauseOf(*dlg)->click();
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PausedState, kWaitMs);
    // Both sides are read anew on each try, so a label that is updated a little late still passes.
    // A position of 1234 gives 00:01 / 00:04.
    QTRY_COMPARE_WITH_TIMEOUT(time->text(), PlayVideoDialog::timeText(player->position(), kDemoDurationMs),
                              kWaitMs);
    QVERIFY2(time->text().endsWith(QStringLiteral(" / 00:04")), qPrintable(time->text()));
    QVERIFY(!time->text().startsWith(QStringLiteral("00:00")));
}

void TestPlayVideoDialog::isDraggedByThePointer()
{
    PlayVideoDialog dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QPoint start = dlg.pos();
    // Left of the close button, on the window itself.
    const QPoint grip(dlg.width() / 2, 8);
    // No child lies under the grip, so the press belongs to the window itself and not to a
    // control.
    QVERIFY(dlg.childAt(grip) == nullptr);
    QTest::mousePress(&dlg, Qt::LeftButton, Qt::NoModifier, grip);
    // A move is caused by no button, so the left one appears only among the buttons held down. The
    // global position is taken while the window is still at its start, and so lies exactly (40,
    // 25) from the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(40, 25)),
                     QPointF(dlg.mapToGlobal(grip + QPoint(40, 25))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&dlg, &move);
    QTest::mouseRelease(&dlg, Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 25));
    // The window follows the pointer by the same offset. The wait allows for a move that takes
    // effect later.
    QTRY_COMPARE_WITH_TIMEOUT(dlg.pos(), start + QPoint(40, 25), kWaitMs);
}

// The Q_OBJECT class is defined in a source file, so the moc output has to be included after it.
KV_TEST_MAIN(TestPlayVideoDialog)
#include "tst_playvideodialog.moc"
