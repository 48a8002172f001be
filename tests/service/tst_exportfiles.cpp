// Where a record export may write, and who may read what the service writes.
#include "KvTestMain.h"
#include "ServiceFixture.h"
#include "service/ExportTarget.h"
#include "service/OwnerOnlyFiles.h"
#include "service/ServiceState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// Both initTestCase() and ownerOnlyFiles() create this super user on the service they start and
// then log in with it, because the device and export requests carry the token that login()
// returns.
const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Admin@123");
// Content of the planted files. It does not begin with "RIFF", so a planted file that an export
// had written to could not still compare equal to it.
const QByteArray kOriginal = QByteArrayLiteral("the user's own file\n");

// A missing or non-numeric code becomes -1, which matches neither the 0 of an accepted request nor
// the 1 of a refused one, so an empty answer fails both kinds of check.
int codeOf(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("code")).toInt(-1);
}

// Opening follows symbolic links, so for a link this returns its target's content. A file that
// cannot be opened reads as empty, which differs from kOriginal and from a whole AVI.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A whole RIFF AVI: its header, and a RIFF size that is the file's.
bool isAvi(const QByteArray& content)
{
    // The length test comes first because the size field is read straight from memory at offset 4.
    // That field leaves out the first 8 bytes of the file, so a file of 1000 bytes must store 992.
    return content.size() > 12 && content.startsWith("RIFF") && content.mid(8, 4) == "AVI " &&
           qFromLittleEndian<quint32>(content.constData() + 4) == quint32(content.size() - 8);
}

// Truncates a file that is already there. A new one gets the mode the current mask leaves: 0644
// under 022, which saveFileOwnerOnlyFromTheStart() relies on for its readable file.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

#ifndef Q_OS_WIN
// The permission bits of path itself (a link is not followed), or -1.
int modeOf(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Masking drops the file type but keeps the setuid, setgid and sticky bits: a regular file
    // with st_mode 0100600 gives 0600, while one with an extra special bit would not compare equal
    // to it.
    return int(info.st_mode & 07777);
}

// Sets the process's file-creation mask for the life of the object.
class ScopedUmask
{
public:
    // umask() returns the mask it replaces, so one call both sets the new mask and saves the old
    // one. The destructor puts it back even when a failed check returns early from a test. The
    // mask belongs to the whole process, so it affects files made by all threads.
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};
#endif

} // namespace

// Tests the export rules at two levels. Most export tests send requests to one service that
// initTestCase() starts, then look at the folder it wrote to; others call resolveExportTarget(),
// openExportFile(), OwnerOnlyFiles or ServiceState directly, to reach moments a request cannot
// time. The permission tests set a mask of 022 first and, where they need a service, start their
// own under it. Each test works in a temporary folder of its own, so only the service is shared
// between them.
class tst_ExportFiles : public QObject
{
    Q_OBJECT

private:
    // Set up in initTestCase() together with the token, channel and default name below, which
    // belong to this one service and mean nothing to the one ownerOnlyFiles() starts.
    std::unique_ptr<ServiceFixture> m_service;
    QString m_token;
    QString m_channel;
    QString m_defaultName; // of an export of m_channel from 10 to 20

    // Returns as soon as the request is answered: code 0 with a taskId, or code 1 when the path is
    // refused. The file is written after that, so a caller passes the taskId to finished() before
    // looking at it.
    QJsonObject startExport(const QString& savePath)
    {
        return m_service->post(QStringLiteral("/api/export"),
                               {{QStringLiteral("channelId"), m_channel},
                                {QStringLiteral("start"), 10},
                                {QStringLiteral("end"), 20},
                                {QStringLiteral("savePath"), savePath}},
                               m_token);
    }
    // The task's last answer once it is no longer running ({} after 10 s).
    QJsonObject finished(const QString& taskId)
    {
        QJsonObject task;
        // Each poll replaces task, so the one returned is the answer that ended the wait. An
        // answer without a state also ends it, since an empty string is not "running"; the
        // caller's comparison with "done" then fails.
        const bool ended = QTest::qWaitFor(
            [&] {
                task = m_service->get(QStringLiteral("/api/export/") + taskId, m_token);
                return task.value(QStringLiteral("state")).toString() != QLatin1String("running");
            },
            10000 * KvTest::kSlowdown);
        return ended ? task : QJsonObject();
    }

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<ServiceFixture>();
        // A failed check in initTestCase() makes Qt Test skip the test functions, so they may take
        // a running service, a token and a channel for granted.
        QVERIFY(m_service->isRunning());
        QVERIFY(m_service->createSuperUser(kAdmin, kAdminPassword));
        m_token = m_service->login(kAdmin, kAdminPassword);
        QVERIFY(!m_token.isEmpty());
        const QJsonObject tree = m_service->get(QStringLiteral("/api/devices"), m_token);
        // Takes the first channel of the first device of the first group. A missing step yields an
        // undefined value instead of a crash, which ends as an empty guid and is caught by the
        // check below.
        const QJsonObject channel =
            tree[QStringLiteral("groups")][0][QStringLiteral("devices")][0][QStringLiteral("channels")][0]
                .toObject();
        m_channel = channel.value(QStringLiteral("guid")).toString();
        QVERIFY(!m_channel.isEmpty());
        // Must match the name the service builds when savePath is a folder. A channel called
        // "Front door" gives "Front_door_10_20.avi"; the 10 and 20 are the start and end that
        // startExport() sends, so they have to change together.
        m_defaultName =
            channel.value(QStringLiteral("name")).toString().replace(QLatin1Char(' '), QLatin1Char('_')) +
            QStringLiteral("_10_20.avi");
    }
    // Ends the service once the last test has run, not when the test object itself is destroyed.
    void cleanupTestCase() { m_service.reset(); }

    // savePath and what is already there: "DEFAULT" stands for the default name of the
    // export. Planted: "file:NAME" (a file of the user's), "link:NAME>TARGET" (a symbolic
    // link; TARGET relative to the folder), "dir:NAME".
    void exportTarget_data()
    {
        // "DIR" in a row is replaced by the path of the test's temporary folder, so a savePath
        // without it reaches the service as a relative path.
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<QStringList>("planted");
        QTest::addColumn<QString>("written"); // the file the export makes; empty: refused

        QTest::newRow("existing folder")
            << QStringLiteral("DIR") << QStringList() << QStringLiteral("DEFAULT");
        QTest::newRow("existing folder, trailing slash")
            << QStringLiteral("DIR/") << QStringList() << QStringLiteral("DEFAULT");
        QTest::newRow("new name in a folder")
            << QStringLiteral("DIR/clip.avi") << QStringList() << QStringLiteral("clip.avi");
        QTest::newRow("the client's form, a folder inside")
            << QStringLiteral("DIR/sub/clip.avi") << QStringList{QStringLiteral("dir:sub")}
            << QStringLiteral("sub/clip.avi");
        // The number goes before the suffix, so the new file is still an .avi and the user's
        // clip.avi keeps its content.
        QTest::newRow("existing file")
            << QStringLiteral("DIR/clip.avi") << QStringList{QStringLiteral("file:clip.avi")}
            << QStringLiteral("clip (1).avi");
        QTest::newRow("existing file and its first new name")
            << QStringLiteral("DIR/clip.avi")
            << QStringList{QStringLiteral("file:clip.avi"), QStringLiteral("file:clip (1).avi")}
            << QStringLiteral("clip (2).avi");
        // Without a suffix there is nothing to keep at the end, so the number is simply appended.
        QTest::newRow("existing file without suffix")
            << QStringLiteral("DIR/clip") << QStringList{QStringLiteral("file:clip")}
            << QStringLiteral("clip (1)");
        QTest::newRow("existing file at the default name")
            << QStringLiteral("DIR") << QStringList{QStringLiteral("file:DEFAULT")}
            << QStringLiteral("DEFAULT (1)");
        // The folder has the name of a file, yet it is used as a folder: the export goes inside it
        // under the default name and no "clip (1).avi" appears beside it.
        QTest::newRow("folder at the name")
            << QStringLiteral("DIR/clip.avi/") << QStringList{QStringLiteral("dir:clip.avi")}
            << QStringLiteral("clip.avi/DEFAULT");
        // A link found at the default name counts as a taken name: the export moves on to the next
        // one, and victim must keep its content.
        QTest::newRow("link at the default name")
            << QStringLiteral("DIR")
            << QStringList{QStringLiteral("file:victim"), QStringLiteral("link:DEFAULT>victim")}
            << QStringLiteral("DEFAULT (1)");
        // A dangling link has no target to find, so a test for an existing file would call the
        // name free. Writing through it would create "planted", which exportTarget() checks for at
        // its end.
        QTest::newRow("dangling link at the default name")
            << QStringLiteral("DIR") << QStringList{QStringLiteral("link:DEFAULT>planted")}
            << QStringLiteral("DEFAULT (1)");
        // A link that the client names itself is refused outright, unlike a link that happens to
        // sit at the default name, which is stepped over with a number.
        QTest::newRow("savePath a link to a file")
            << QStringLiteral("DIR/clip.avi")
            << QStringList{QStringLiteral("file:victim"), QStringLiteral("link:clip.avi>victim")}
            << QString();
        QTest::newRow("savePath a dangling link")
            << QStringLiteral("DIR/clip.avi") << QStringList{QStringLiteral("link:clip.avi>planted")}
            << QString();
        // Links to folders are refused too, even though the folder exists and could be written to;
        // "real" must stay empty.
        QTest::newRow("savePath a link to a folder")
            << QStringLiteral("DIR/elsewhere")
            << QStringList{QStringLiteral("dir:real"), QStringLiteral("link:elsewhere>real")} << QString();
        QTest::newRow("relative") << QStringLiteral("clip.avi") << QStringList() << QString();
        // The folder sub exists, so the path would resolve to a usable DIR/clip.avi. It is the
        // ".." itself that gets it refused.
        QTest::newRow("dot dot") << QStringLiteral("DIR/sub/../clip.avi")
                                 << QStringList{QStringLiteral("dir:sub")} << QString();
        QTest::newRow("dot") << QStringLiteral("DIR/./clip.avi") << QStringList() << QString();
        // The missing folder is not created on the way: the listing afterwards must still be
        // empty.
        QTest::newRow("missing folder")
            << QStringLiteral("DIR/missing/clip.avi") << QStringList() << QString();
    }
    void exportTarget()
    {
        QFETCH(QString, savePath);
        QFETCH(QStringList, planted);
        QFETCH(QString, written);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QDir folder(out.path());
        // Takes its text by value, so replacing in it leaves the row's own strings as they are for
        // the second pass over planted.
        const auto named = [&](QString text) {
            return text.replace(QStringLiteral("DEFAULT"), m_defaultName);
        };
        // Adding " (n)" keeps the suffix: "DEFAULT (1)" is "<base> (1).avi".
        written.replace(QStringLiteral("DEFAULT (1)"),
                        QFileInfo(m_defaultName).completeBaseName() + QStringLiteral(" (1).avi"));
        // Has to come after the replacement of "DEFAULT (1)" above. With the default name
        // Cam_10_20.avi that one gives "Cam_10_20 (1).avi"; had named() run first, it would have
        // left "Cam_10_20.avi (1)".
        written = named(written);
        for (const QString& entry : std::as_const(planted)) {
            const QString kind = entry.section(QLatin1Char(':'), 0, 0);
            // Everything after the first colon: "link:DEFAULT>victim" gives the link's name before
            // the ">" and its target after it. The target is passed on as a relative path, so the
            // link resolves inside the folder.
            const QString rest = named(entry.section(QLatin1Char(':'), 1));
            if (kind == QLatin1String("file"))
                QVERIFY(writeFile(folder.filePath(rest), kOriginal));
            else if (kind == QLatin1String("dir"))
                QVERIFY(folder.mkpath(rest));
            else
                QVERIFY(QFile::link(rest.section(QLatin1Char('>'), 1),
                                    folder.filePath(rest.section(QLatin1Char('>'), 0, 0))));
        }
        // QDir::System is needed for dangling links, which QDir otherwise leaves out of a listing.
        // Taken before the export starts, so a difference later is the export's doing.
        const QStringList before = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        // "DIR" is replaced last, so that the temporary folder's own path is not searched for
        // "DEFAULT".
        const QJsonObject started = startExport(named(savePath).replace(QStringLiteral("DIR"), out.path()));
        if (written.isEmpty()) {
            // A refusal gives no taskId, so there is no task to wait for before the folder is
            // compared.
            QCOMPARE(codeOf(started), 1);
            QVERIFY(started.value(QStringLiteral("taskId")).toString().isEmpty());
        } else {
            QCOMPARE(codeOf(started), 0);
            const QJsonObject task = finished(started.value(QStringLiteral("taskId")).toString());
            QCOMPARE(task.value(QStringLiteral("state")).toString(), QStringLiteral("done"));
            // The answer names the file really written, so the client records it.
            QCOMPARE(task.value(QStringLiteral("filePath")).toString(), folder.filePath(written));
            QVERIFY(isAvi(contentOf(folder.filePath(written))));
        }
        // Nothing else is made, and whatever was there is as it was.
        QStringList expected = before;
        // The listing covers the top folder only. A file written to "sub/clip.avi" does not show
        // up there, so the expected list stays as it was.
        if (!written.isEmpty() && !written.contains(QLatin1Char('/')))
            expected.append(written);
        // The new name was appended at the end, while the listing it is compared with is sorted by
        // name.
        expected.sort();
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 expected);
        for (const QString& entry : std::as_const(planted)) {
            const QString kind = entry.section(QLatin1Char(':'), 0, 0);
            const QString rest = named(entry.section(QLatin1Char(':'), 1));
            if (kind == QLatin1String("file")) {
                QCOMPARE(contentOf(folder.filePath(rest)), kOriginal);
            } else if (kind == QLatin1String("link")) {
                // Looks at the entry again by its own name: it must still be a link and not a
                // regular file put in its place. symLinkTarget() gives an absolute path, so just
                // the file name is compared with the planted target.
                const QFileInfo link(folder.filePath(rest.section(QLatin1Char('>'), 0, 0)));
                QVERIFY(link.isSymLink());
                QCOMPARE(QFileInfo(link.symLinkTarget()).fileName(), rest.section(QLatin1Char('>'), 1));
            }
        }
        // Both dangling links point at this name, so its existence would mean that an export wrote
        // through one of them.
        QVERIFY(!folder.exists(QStringLiteral("planted")));
        if (folder.exists(QStringLiteral("real")) && !written.startsWith(QLatin1String("real/")))
            QCOMPARE(QDir(folder.filePath(QStringLiteral("real")))
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList());
    }

    // Two exports to the same name at once: each gets a file of its own.
    void concurrentExportsToOneName()
    {
        QTemporaryDir out;
        const QString target = QDir(out.path()).filePath(QStringLiteral("clip.avi"));
        const QJsonObject first = startExport(target);
        // Sent without waiting for the first task, so the second export must get its own name even
        // if the first is still being written.
        const QJsonObject second = startExport(target);
        QCOMPARE(codeOf(first), 0);
        QCOMPARE(codeOf(second), 0);
        const QJsonObject a = finished(first.value(QStringLiteral("taskId")).toString());
        const QJsonObject b = finished(second.value(QStringLiteral("taskId")).toString());
        QCOMPARE(a.value(QStringLiteral("state")).toString(), QStringLiteral("done"));
        QCOMPARE(b.value(QStringLiteral("state")).toString(), QStringLiteral("done"));
        // Compared as sets, because it does not matter which of the two tasks gets clip.avi and
        // which gets the numbered name.
        QCOMPARE(QSet<QString>({a.value(QStringLiteral("filePath")).toString(),
                                b.value(QStringLiteral("filePath")).toString()}),
                 QSet<QString>({target, QDir(out.path()).filePath(QStringLiteral("clip (1).avi"))}));
        // Both exports cover the same channel and period, so equal bytes show that neither file
        // holds parts of the other's output.
        QCOMPARE(contentOf(a.value(QStringLiteral("filePath")).toString()),
                 contentOf(b.value(QStringLiteral("filePath")).toString()));
    }

    // A file or link planted after the name was chosen is not followed or replaced either:
    // the file is created only where nothing is.
    void plantedAfterTheCheck_data()
    {
        QTest::addColumn<bool>("asLink");
        QTest::newRow("file") << false;
        QTest::newRow("link") << true;
    }
    void plantedAfterTheCheck()
    {
        QFETCH(bool, asLink);
        QTemporaryDir out;
        const QDir folder(out.path());
        QString error;
        // Chosen while the folder is empty, so the plain name is free. The test then takes that
        // name before openExportFile() is called, which stands in for another process acting
        // between the two steps.
        const QString chosen = resolveExportTarget(out.path(), QStringLiteral("clip.avi"), &error);
        QCOMPARE(chosen, folder.filePath(QStringLiteral("clip.avi")));
        QVERIFY(writeFile(folder.filePath(QStringLiteral("victim")), kOriginal));
        if (asLink)
            QVERIFY(QFile::link(QStringLiteral("victim"), chosen));
        else
            QVERIFY(writeFile(chosen, kOriginal));

        QFile file;
        // Must notice by itself that the name is now taken and go on to the next one; the name
        // finally used is read back from the QFile.
        QVERIFY(openExportFile(&file, chosen, &error));
        QCOMPARE(file.fileName(), folder.filePath(QStringLiteral("clip (1).avi")));
        QVERIFY(file.write("export") == 6);
        file.close();
        QCOMPARE(contentOf(folder.filePath(QStringLiteral("victim"))), kOriginal);
        // A planted link must still be a link and a planted file still a file. The content check
        // after it reads victim through the link in the first case and the planted file itself in
        // the second.
        QCOMPARE(QFileInfo(chosen).isSymLink(), asLink);
        QCOMPARE(contentOf(chosen), kOriginal);
    }

    // The names tried are bounded: a folder full of them refuses the export.
    void boundedNewNames()
    {
        QTemporaryDir out;
        const QDir folder(out.path());
        QVERIFY(writeFile(folder.filePath(QStringLiteral("clip.avi")), kOriginal));
        // Runs up to and including kExportNameTries, so with the plain clip.avi every name that
        // may be tried is taken.
        for (int n = 1; n <= kExportNameTries; ++n)
            QVERIFY(writeFile(folder.filePath(QStringLiteral("clip (%1).avi").arg(n)), kOriginal));
        QString error;
        QCOMPARE(
            resolveExportTarget(folder.filePath(QStringLiteral("clip.avi")), QStringLiteral("x.avi"), &error),
            QString());
        QVERIFY(!error.isEmpty());
        // The same folder through the service: the refusal must reach the client as code 1.
        QCOMPARE(codeOf(startExport(folder.filePath(QStringLiteral("clip.avi")))), 1);
    }

#ifndef Q_OS_WIN
    // Under a permissive mask (as in a test process, or a service started from a shell),
    // everything the service writes is still its owner's only.
    void ownerOnlyFiles()
    {
        // Declared before the service, so it is destroyed after it and the mask holds for as long
        // as the service can write. Files left at the mask's mode would be 0644 and folders 0755.
        const ScopedUmask mask(022);
        ServiceFixture service(false);
        service.setMediaDir(QStringLiteral(KV_BIN_DIR "/media"));
        QVERIFY(service.start());
        QVERIFY(service.createSuperUser(kAdmin, kAdminPassword));
        const QString token = service.login(kAdmin, kAdminPassword);
        QCOMPARE(codeOf(service.control(QStringLiteral("/control/event"), {})), 0);
        const QDir data(service.dataDir());
        const QDir snapshotFolder(data.filePath(QStringLiteral("snapshots")));
        // The event posted above makes the service save a picture. That happens after the answer,
        // so the test waits for the file to appear.
        QTRY_COMPARE_WITH_TIMEOUT(snapshotFolder.entryList(QDir::Files).size(), 1, 5000);
        const QString channel = service
                                    .get(QStringLiteral("/api/devices"),
                                         token)[QStringLiteral("groups")][0][QStringLiteral("devices")][0]
                                               [QStringLiteral("channels")][0][QStringLiteral("guid")]
                                    .toString();
        QTemporaryDir out;
        const QJsonObject started = service.post(QStringLiteral("/api/export"),
                                                 {{QStringLiteral("channelId"), channel},
                                                  {QStringLiteral("start"), 10},
                                                  {QStringLiteral("end"), 20},
                                                  {QStringLiteral("savePath"), out.path()}},
                                                 token);
        QCOMPARE(codeOf(started), 0);
        QString exported;
        // Ends on "done" alone, unlike finished(): a failed task keeps this waiting until the
        // timeout and then fails the check. exported holds the path from the latest answer.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QJsonObject task = service.get(QStringLiteral("/api/export/") +
                                                         started.value(QStringLiteral("taskId")).toString(),
                                                     token);
                exported = task.value(QStringLiteral("filePath")).toString();
                return task.value(QStringLiteral("state")).toString() == QLatin1String("done");
            },
            10000 * KvTest::kSlowdown));

        QCOMPARE(modeOf(data.filePath(QStringLiteral("state.json"))), 0600);
        QCOMPARE(modeOf(snapshotFolder.path()), 0700);
        QCOMPARE(modeOf(snapshotFolder.filePath(snapshotFolder.entryList(QDir::Files).first())), 0600);
        QCOMPARE(modeOf(data.filePath(QStringLiteral("media"))), 0700);
        const QStringList media =
            QDir(data.filePath(QStringLiteral("media"))).entryList(QDir::Files, QDir::Name);
        QCOMPARE(media, (QStringList{QStringLiteral("demo.avi"), QStringLiteral("demo.png"),
                                     QStringLiteral("tone.wav")}));
        for (const QString& name : media)
            QCOMPARE(modeOf(data.filePath(QStringLiteral("media/") + name)), 0600);
        // The service keeps its own copies of the media files in the data folder; tightening their
        // mode must not have changed their content.
        QCOMPARE(contentOf(data.filePath(QStringLiteral("media/tone.wav"))),
                 contentOf(QStringLiteral(KV_BIN_DIR "/media/tone.wav")));
        // The exported file is its owner's only as well, although it lies in a folder outside the
        // data folder.
        QCOMPARE(modeOf(exported), 0600);
    }

    // The state file and the pictures go through QSaveFile, whose temporary file is made
    // with the mask's mode: it is owner-only before the first byte is written to it.
    void saveFileOwnerOnlyFromTheStart_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a readable one") << true;
    }
    void saveFileOwnerOnlyFromTheStart()
    {
        QFETCH(bool, existing);
        const ScopedUmask mask(022);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("state.json"));
        // QSaveFile carries the mode of the file it replaces over to the temporary one, so a
        // readable old file is a case of its own: its 0644 must not survive.
        if (existing) {
            QVERIFY(writeFile(path, kOriginal));
            QCOMPARE(modeOf(path), 0644);
        }
        QSaveFile file(path);
        QVERIFY(OwnerOnlyFiles::open(&file));
        struct stat info
        {
        };
        // Asks by descriptor because the temporary file has another name: until commit(), path is
        // either missing or still the old file. The check comes before the first write on purpose.
        QCOMPARE(::fstat(file.handle(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0600);
        QVERIFY(file.write("{}") == 2);
        QVERIFY(file.commit());
        // commit() renames the temporary file over path, so the mode set at opening must be the
        // one found here.
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(contentOf(path), QByteArray("{}"));
    }

    // The data folder: a new one is its owner's only; an existing one is tightened only when
    // it holds nothing but the service's own files, so a folder of the user's stays as set.
    void dataFolder_data()
    {
        QTest::addColumn<QStringList>("existing"); // entries already in it; null: no folder yet
        QTest::addColumn<int>("mode");
        QTest::newRow("new") << QStringList() << 0700;
        QTest::newRow("new, parents too") << QStringList() << 0700;
        // One empty entry makes the list non-empty, so the folder is created but nothing is put in
        // it. An empty list means that no folder is created.
        QTest::newRow("existing, empty") << QStringList{QString()} << 0700;
        QTest::newRow("existing, the service's")
            << QStringList{QStringLiteral("snapshots/"), QStringLiteral("media/")} << 0700;
        // A single entry that is not the service's is enough to leave the folder at 0755;
        // state.json inside it must be 0600 all the same.
        QTest::newRow("existing, with the user's files") << QStringList{QStringLiteral("notes.txt")} << 0755;
    }
    void dataFolder()
    {
        QFETCH(QStringList, existing);
        QFETCH(int, mode);
        const ScopedUmask mask(022);
        QTemporaryDir base;
        // The row is told by its tag: here a and b are missing as well, so loading has to create
        // the whole path.
        const QString path = QDir(base.path())
                                 .filePath(QTest::currentDataTag() == QByteArray("new, parents too")
                                               ? QStringLiteral("a/b/data")
                                               : QStringLiteral("data"));
        if (!existing.isEmpty()) {
            QVERIFY(QDir().mkpath(path));
            // Sets the starting mode explicitly, so that a 0700 found later can only come from
            // ServiceState.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0755), 0);
            for (const QString& entry : std::as_const(existing)) {
                if (entry.endsWith(QLatin1Char('/')))
                    QVERIFY(QDir(path).mkdir(entry));
                else if (!entry.isEmpty())
                    QVERIFY(writeFile(QDir(path).filePath(entry), kOriginal));
            }
            QCOMPARE(modeOf(path), 0755);
        }
        ServiceState state(path);
        QString error;
        QVERIFY2(state.load(&error), qPrintable(error));
        QCOMPARE(modeOf(path), mode);
        // Already checked before save(): load() on a folder without a state file is expected to
        // leave one behind, with the owner-only mode from the start.
        QCOMPARE(modeOf(QDir(path).filePath(QStringLiteral("state.json"))), 0600);
        QVERIFY(state.save());
        QCOMPARE(modeOf(QDir(path).filePath(QStringLiteral("state.json"))), 0600);
    }

    // The service process itself runs with the mask 077, whatever it was started with.
    void processMask()
    {
        // The mask of another process is read from the Linux /proc file system, so the test is
        // skipped where that is absent.
        if (!QFile::exists(QStringLiteral("/proc/self/status")))
            QSKIP("no /proc here");
        // A child process inherits this mask, so the 0077 found in its status must have been set
        // by the service itself.
        const ScopedUmask mask(022);
        QTemporaryDir base;
        const QString data = QDir(base.path()).filePath(QStringLiteral("data"));
        QProcess process;
        process.start(QStringLiteral(KV_BIN_DIR "/kvservice"),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data,
                       QStringLiteral("--activity"), QStringLiteral("off")});
        QVERIFY(process.waitForStarted(5000));
        QByteArray output;
        // Output is collected across polls because "listening" may arrive in pieces. The wait also
        // ends when the process exits, so a failed start does not use up the whole timeout.
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).contains("listening") ||
                                     process.state() != QProcess::Running,
                                 10000 * KvTest::kSlowdown);
        // Read while the process is alive, since its /proc entry goes away when it ends.
        const QByteArray status = contentOf(QStringLiteral("/proc/%1/status").arg(process.processId()));
        process.kill();
        process.waitForFinished(5000);
        QVERIFY2(status.contains("\nUmask:\t0077\n"), status.constData());
        QCOMPARE(modeOf(data), 0700);
        QCOMPARE(modeOf(QDir(data).filePath(QStringLiteral("state.json"))), 0600);
    }
#endif
};

// The class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included here, after the class.
KV_TEST_MAIN(tst_ExportFiles)
#include "tst_exportfiles.moc"
