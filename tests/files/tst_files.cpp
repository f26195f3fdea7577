// Whole files as every face reads and writes them: only regular files, a named pipe refused without
// waiting for a writer, a size limit, saves that keep the old file when the disk fills, and the system's
// reasons in Chinese.
#include "files/files.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// What a test puts at the path it reads or saves.
enum class Fixture { Nothing, File, Folder, NamedPipe };

// Builds the fixture at the path and reports whether that worked, so a failed setup stops the row.
// A file must take every byte of its contents, so a short write fails. The named pipe gets
// owner-only read and write, and no writer ever opens it.
bool make(Fixture fixture, const QString &path, const QByteArray &contents)
{
    switch (fixture) {
    case Fixture::Nothing:
        return true;
    case Fixture::File: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size();
    }
    case Fixture::Folder:
        return QDir().mkdir(path);
    case Fixture::NamedPipe:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    // Each listed fixture returns inside the switch, so only a value outside the enum gets here,
    // and it counts as a failed setup.
    return false;
}

// A file that can't be opened gives a marker instead of an empty array, so comparing it with the
// expected contents fails rather than matching nothing.
QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT
private slots:
    void reasonText_data();
    void reasonText();
    void readWhole_data();
    void readWhole();
    void save_data();
    void save();
};

// Each row pairs a message as the system or Qt gives it with the Chinese reason files::reasonText
// must return. qt_error_string(errno) gives the platform's own wording, so the rows don't hang on
// exact English text. A prefix such as "Cannot open x: " still lets the reason after it be found,
// unknown text comes back as it was, and "Unknown error" gives an empty string.
void TestFiles::reasonText_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("said");
    QTest::newRow("full disk") << qt_error_string(ENOSPC) << QStringLiteral("磁盘空间已满");
    QTest::newRow("read-only file system") << qt_error_string(EROFS) << QStringLiteral("文件系统是只读的");
    QTest::newRow("Qt's words for a folder") << QStringLiteral("file to open is a directory")
                                             << QStringLiteral("这是一个文件夹");
    QTest::newRow("after the operation") << QStringLiteral("Cannot open x: ") + qt_error_string(EACCES)
                                         << QStringLiteral("没有权限");
    QTest::newRow("a path that is no serial port") << qt_error_string(ENOTTY) << QStringLiteral("该设备不是串口");
    QTest::newRow("a text it doesn't know, as it came") << QStringLiteral("Odd fault") << QStringLiteral("Odd fault");
    QTest::newRow("says nothing") << QStringLiteral("Unknown error") << QString();
}

void TestFiles::reasonText()
{
    QFETCH(QString, system);
    QFETCH(QString, said);
    QCOMPARE(files::reasonText(system), said);
}

// readWhole runs with a limit of 64 bytes, so 64 bytes are read and 65 refused: the limit counts
// as allowed.
void TestFiles::readWhole_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("said"); // empty: read whole
    QTest::newRow("regular file") << Fixture::File << QByteArray("{}\n") << QString();
    QTest::newRow("at the limit") << Fixture::File << QByteArray(64, ' ') << QString();
    QTest::newRow("over the limit") << Fixture::File << QByteArray(65, ' ') << QStringLiteral("文件过大");
    QTest::newRow("missing") << Fixture::Nothing << QByteArray() << QStringLiteral("文件或文件夹不存在");
    QTest::newRow("folder") << Fixture::Folder << QByteArray() << QStringLiteral("不是普通文件");
    // No writer will ever come: the read must not wait for one.
    QTest::newRow("named pipe") << Fixture::NamedPipe << QByteArray() << QStringLiteral("不是普通文件");
}

void TestFiles::readWhole()
{
    QFETCH(Fixture, fixture);
    QFETCH(QByteArray, contents);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.json"));
    QVERIFY(make(fixture, path, contents));

    QString error;
    // On failure there are no bytes and the reason is put in error, which is only checked to
    // contain the expected words.
    const std::optional<QByteArray> bytes = files::readWhole(path, 64, &error);
    if (said.isEmpty()) {
        QVERIFY2(bytes, qPrintable(error));
        QCOMPARE(*bytes, contents);
    } else {
        QVERIFY(!bytes);
        QVERIFY2(error.contains(said), qPrintable(error));
    }
}

// The size limit applies to the process only while it saves 4000 bytes, so a limit of 1000 cuts
// the write part-way.
void TestFiles::save_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<int>("sizeLimit"); // 0: none
    QTest::addColumn<QString>("said");  // empty: saved
    QTest::newRow("new file") << Fixture::Nothing << 0 << QString();
    QTest::newRow("replaces a file") << Fixture::File << 0 << QString();
    // The new contents stop at the limit part-way, as on a full disk.
    QTest::newRow("disk fills") << Fixture::File << 1000 << QStringLiteral("文件超出了系统允许的大小");
    QTest::newRow("folder in its place") << Fixture::Folder << 0 << QStringLiteral("不是普通文件");
    QTest::newRow("named pipe in its place") << Fixture::NamedPipe << 0 << QStringLiteral("不是普通文件");
}

void TestFiles::save()
{
    QFETCH(Fixture, fixture);
    QFETCH(int, sizeLimit);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.json"));
    // Only the File fixture writes these contents, and a failed save must leave them as they were.
    const QByteArray old = "{\"old\": true}\n";
    QVERIFY(make(fixture, path, old));
    const QByteArray bytes(4000, 'x');

    QString error;
    bool saved = false;
    {
        // The limit lives in this block only, so its life ends right after the save and before the
        // file is read back.
        std::optional<FileSizeLimit> limit;
        // A limit that isn't set would let the save succeed, and the row would test nothing.
        if (sizeLimit > 0)
            QVERIFY(limit.emplace(rlim_t(sizeLimit)).isSet());
        saved = files::save(path, bytes, &error);
    }
    if (said.isEmpty()) {
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(contentsOf(path), bytes);
    } else {
        QVERIFY(!saved);
        QVERIFY2(error.contains(said), qPrintable(error));
        // A failed save must leave the same kind of thing at the path: stat must still find it, a
        // pipe stays a pipe and a folder stays a folder.
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(S_ISFIFO(st.st_mode), fixture == Fixture::NamedPipe);
        QCOMPARE(S_ISDIR(st.st_mode), fixture == Fixture::Folder);
        if (fixture == Fixture::File)
            QCOMPARE(contentsOf(path), old);
    }
    // Nothing left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("profile.json")});
}

// No widget is built, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
