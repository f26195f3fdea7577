// The settings grid against Configure.txt bytes: the fixed 17-line form, what the reader cuts from odd
// files, and rewrites that replace the file whole or leave it as it was (full disk, protected folder,
// a named pipe in its place). Parts that need another user, a small file system or a bounded wait run
// in a forked child, so the test program itself keeps its rights and limits.
#include "settings/cfggrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fields 0 to 2 of every line, as the rewrite would keep them.
using Cells = QList<QStringList>;

QByteArray emptyLines(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += "\t\t\t\r\n";
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Exit statuses of a child's own troubles; a body returns 0 for success or its own small codes.
constexpr int CannotDropRoot = 90;
constexpr int CannotMount = 91;
constexpr int CannotFill = 92;

// As root, becomes the unprivileged user nobody, so that folder permissions bite as they do for a
// technician. Returns false when that is not possible here.
bool dropRoot()
{
    if (::geteuid() != 0)
        return true;
    constexpr uid_t Nobody = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
}

// Runs body in a forked child and returns its exit status, or -1 when it did not exit on its own (a
// body that blocks is ended by SIGALRM after 20 s).
int inChild(const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::alarm(20);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TstCfgGrid : public QObject
{
    Q_OBJECT
private slots:
    void composeExample91();
    void roundTrip();
    void parse_data();
    void parse();
    void parseKeepsUnreachedCells();
    void crInsideCellKeepsLines();
    void readMissingFile();
    void readEmptyFile();
    void rewriteCarriesOtherLines();
    void rewriteDropsExtraFields();
    void writeFailureKeepsOldFile_data();
    void writeFailureKeepsOldFile();
    void rewriteCarriesUndecodableBytes();
    void rewriteInPlaceInProtectedFolder();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void notARegularFile_data();
    void notARegularFile();
    void writeCreatesFolder();
};

void TstCfgGrid::composeExample91()
{
    CfgGrid grid;
    grid.setCell(0, 0, QStringLiteral("COM3"));
    const QByteArray expected = "COM3\t\t\t\r\n" + emptyLines(16) + "\r\n";
    QCOMPARE(expected.size(), 91);
    QCOMPARE(grid.compose(), expected);
}

void TstCfgGrid::roundTrip()
{
    CfgGrid grid;
    for (int line = 0; line < CfgGrid::Lines; ++line)
        for (int field = 0; field < 3; ++field)
            grid.setCell(field, line, QStringLiteral("L%1F%2 端口").arg(line).arg(field));
    grid.setCell(1, 4, QString()); // an empty field inside a line
    grid.setCell(0, 2, QStringLiteral("\"qm27.example.com\",6023"));
    grid.setCell(2, 16, QStringLiteral("a\nb")); // a lone LF stays inside its field

    const QByteArray bytes = grid.compose();
    CfgGrid back;
    back.parse(bytes);
    for (int line = 0; line < CfgGrid::Lines; ++line) {
        for (int field = 0; field < 3; ++field)
            QCOMPARE(back.cell(field, line), grid.cell(field, line));
        QCOMPARE(back.cell(3, line), QString()); // after the trailing TAB
    }
    QCOMPARE(back.compose(), bytes);
}

void TstCfgGrid::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Cells>("cells"); // expected fields 0..2 of the first lines; later lines empty
    QTest::addColumn<int>("field");   // one more cell to check: field, line, text
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");

    const QStringList none{"", "", ""};
    QTest::newRow("example 91") << QByteArray("COM3\t\t\t\r\n" + emptyLines(16) + "\r\n")
                                << Cells{{"COM3", "", ""}, none, none, none} << 3 << 0 << "";
    QTest::newRow("empty file") << QByteArray() << Cells{none, none, none, none} << 0 << 0 << "";
    QTest::newRow("CR only") << QByteArray("COM7\ta\rline1\r\r\"h\",6023\t")
                             << Cells{{"COM7", "a", ""}, {"line1", "", ""}, none, {"\"h\",6023", "", ""}} << 1
                             << 0 << "a";
    QTest::newRow("lone LF inside a line")
        << QByteArray("CO\nM3\tx\n\r\nnext\n") << Cells{{"CO\nM3", "x\n", ""}, {"next\n", "", ""}, none, none}
        << 0 << 0 << "CO\nM3";
    QTest::newRow("no TAB: whole line is the port")
        << QByteArray("COM 12 spare\r\n") << Cells{{"COM 12 spare", "", ""}, none, none, none} << 0 << 1
        << "";
    QTest::newRow("last line without end")
        << QByteArray("COM1\r\n\r\nwww") << Cells{{"COM1", "", ""}, none, {"www", "", ""}, none} << 0 << 2
        << "www";
    QTest::newRow("more than three fields")
        << QByteArray("COM2\ta\tb\tc\td\r\n") << Cells{{"COM2", "a", "b"}, none, none, none} << 4 << 0 << "d";
    QTest::newRow("stored TAB splits") << QByteArray("\t\t\t\r\n\t\t\t\r\nexa\tmple\t\t\r\n")
                                       << Cells{none, none, {"exa", "mple", ""}, none} << 3 << 2 << "";
    QTest::newRow("UTF-8 text") << QByteArray("COM3\t\xE7\xAB\xAF\xE5\x8F\xA3\t\r\n")
                                << Cells{{"COM3", QStringLiteral("端口"), ""}, none, none, none} << 0 << 0
                                << "COM3";

    // 20 lines, the last three beyond the grid; line 0 with 103 fields, the last two beyond it.
    QByteArray longFile;
    for (int f = 0; f < 103; ++f)
        longFile += "f" + QByteArray::number(f) + (f < 102 ? "\t" : "\r\n");
    for (int l = 1; l < 20; ++l)
        longFile += "line" + QByteArray::number(l) + "\r\n";
    Cells longCells{{"f0", "f1", "f2"}};
    for (int l = 1; l < CfgGrid::Lines; ++l)
        longCells.append({QStringLiteral("line%1").arg(l), "", ""});
    QTest::newRow("over-long") << longFile << longCells << 100 << 0 << "f100";
}

void TstCfgGrid::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Cells, cells);
    QFETCH(int, field);
    QFETCH(int, line);
    QFETCH(QString, text);

    CfgGrid grid;
    grid.parse(bytes);
    for (int l = 0; l < CfgGrid::Lines; ++l)
        for (int f = 0; f < 3; ++f)
            QCOMPARE(grid.cell(f, l), l < cells.size() ? cells[l][f] : QString());
    QCOMPARE(grid.cell(field, line), text);
    // Whatever came in, the rewrite has the fixed form and reads back to itself.
    const QByteArray out = grid.compose();
    QVERIFY(out.endsWith("\t\r\n\r\n"));
    QCOMPARE(out.count("\r\n"), 18);
    CfgGrid again;
    again.parse(out);
    QCOMPARE(again.compose(), out);
}

void TstCfgGrid::parseKeepsUnreachedCells()
{
    CfgGrid grid;
    grid.setCell(0, 0, QStringLiteral("old0"));
    grid.setCell(2, 0, QStringLiteral("old2"));
    grid.setCell(0, 5, QStringLiteral("old5"));
    grid.parse("new\t\r\n"); // fields 0 and 1 of line 0 only
    QCOMPARE(grid.cell(0, 0), QStringLiteral("new"));
    QCOMPARE(grid.cell(1, 0), QString());
    QCOMPARE(grid.cell(2, 0), QStringLiteral("old2"));
    QCOMPARE(grid.cell(0, 5), QStringLiteral("old5"));
    // Outside the grid: nothing, and no harm.
    grid.setCell(101, 0, QStringLiteral("x"));
    grid.setCell(0, 17, QStringLiteral("x"));
    QCOMPARE(grid.cell(101, 0), QString());
    QCOMPARE(grid.cell(-1, 0), QString());
}

void TstCfgGrid::crInsideCellKeepsLines()
{
    CfgGrid grid;
    grid.setCell(0, 0, QStringLiteral("COM3\r\nCOM4"));
    grid.setCell(0, 2, QStringLiteral("www"));
    CfgGrid back;
    back.parse(grid.compose());
    QCOMPARE(back.cell(0, 0), QStringLiteral("COM3 \nCOM4"));
    QCOMPARE(back.cell(0, 2), QStringLiteral("www"));
    QCOMPARE(grid.compose(),
             QByteArray("COM3 \nCOM4\t\t\t\r\n\t\t\t\r\nwww\t\t\t\r\n" + emptyLines(14) + "\r\n"));
}

void TstCfgGrid::readMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SettingsFile file(dir.filePath(QStringLiteral("Configure.txt")));
    QVERIFY(!file.read());
    QCOMPARE(file.grid().cell(0, 0), QString());

    // The first rewrite creates it.
    QString error;
    QVERIFY2(file.write(0, 0, QStringLiteral("COM3"), &error), qPrintable(error));
    QCOMPARE(readFile(file.path()), QByteArray("COM3\t\t\t\r\n" + emptyLines(16) + "\r\n"));
    SettingsFile again(file.path());
    QVERIFY(again.read());
    QCOMPARE(again.grid().cell(0, 0), QStringLiteral("COM3"));
}

void TstCfgGrid::readEmptyFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Configure.txt"));
    QVERIFY(writeFile(path, QByteArray()));
    SettingsFile file(path);
    QVERIFY(file.read());
    QCOMPARE(file.grid().cell(0, 0), QString());
}

void TstCfgGrid::rewriteCarriesOtherLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Configure.txt"));
    QByteArray before = "COM1\tp1\tp2\r\nkeep1\tk\t\r\nold www\t\t\r\n";
    for (int l = 3; l < 17; ++l)
        before += "keep" + QByteArray::number(l) + "\t\tz\r\n";
    QVERIFY(writeFile(path, before));

    SettingsFile file(path);
    QVERIFY(file.read());
    QString error;
    QVERIFY2(file.write(2, 0, QStringLiteral("\"new.example.com\",6023"), &error), qPrintable(error));

    QByteArray expected = "COM1\tp1\tp2\t\r\nkeep1\tk\t\t\r\n\"new.example.com\",6023\t\t\t\r\n";
    for (int l = 3; l < 17; ++l)
        expected += "keep" + QByteArray::number(l) + "\t\tz\t\r\n";
    expected += "\r\n";
    QCOMPARE(readFile(path), expected);
    QVERIFY(error.isEmpty());
}

void TstCfgGrid::rewriteDropsExtraFields()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Configure.txt"));
    QVERIFY(writeFile(path, "COM9\ta\tb\tc\td\r\n"));
    SettingsFile file(path);
    QVERIFY(file.read());
    QVERIFY(file.write(0, 0, QStringLiteral("COM9"), nullptr));

    QCOMPARE(file.grid().cell(3, 0), QStringLiteral("c")); // kept in memory for the run
    QCOMPARE(file.grid().cell(4, 0), QStringLiteral("d"));
    QCOMPARE(readFile(path), QByteArray("COM9\ta\tb\t\r\n" + emptyLines(16) + "\r\n"));
}

void TstCfgGrid::writeFailureKeepsOldFile_data()
{
    QTest::addColumn<bool>("readOnlyDirectory"); // else the file's path is a directory
    QTest::newRow("read-only directory") << true;
    QTest::newRow("path is a directory") << false;
}

void TstCfgGrid::writeFailureKeepsOldFile()
{
    QFETCH(bool, readOnlyDirectory);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Configure.txt"));
    const QByteArray before = "COM1\t\t\t\r\n";
    if (readOnlyDirectory) {
        if (::geteuid() == 0)
            QSKIP("running as root: directory permissions don't stop writes");
        QVERIFY(writeFile(path, before));
        // A writable file would be rewritten in place; a read-only one in a read-only folder can't be.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Configure.txt")));
    }

    SettingsFile file(path);
    QString error;
    QVERIFY(!file.write(0, 0, QStringLiteral("COM2"), &error));
    QVERIFY2(error.contains(QStringLiteral("设置文件保持原样")), qPrintable(error));
    QCOMPARE(file.grid().cell(0, 0), QStringLiteral("COM2")); // the next rewrite still carries it

    if (readOnlyDirectory) {
        QCOMPARE(readFile(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Configure.txt"});
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(!file.read());
    }
}

void TstCfgGrid::rewriteCarriesUndecodableBytes()
{
    // Text a Windows PC stored in its 8-bit code page (GBK), which is not valid UTF-8 here: the cells
    // the program doesn't change go back to the file exactly as they came.
    const QByteArray gbk = "\xC4\xE3\xBA\xC3";
    const auto fileWith = [&](const QByteArray &port, const QByteArray &server) {
        return port + "\t" + gbk + "\t\t\r\n" + gbk + "\tx\t\t\r\n" + server + "\t\t\t\r\n" + gbk + "\t\t" +
               gbk + "\t\r\n" + emptyLines(13) + "\r\n";
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Configure.txt"));
    QVERIFY(writeFile(path, fileWith("COM1", "old")));

    SettingsFile file(path);
    QVERIFY(file.read());
    QString error;
    QVERIFY2(file.write(0, 0, QStringLiteral("COM3"), &error), qPrintable(error));
    QVERIFY2(file.write(0, 0, QStringLiteral("COM3"), &error), qPrintable(error));
    QCOMPARE(readFile(path), fileWith("COM3", "old"));
    QVERIFY2(file.write(2, 0, QStringLiteral("\"端口.example\",6023"), &error), qPrintable(error));
    QCOMPARE(readFile(path), fileWith("COM3", "\"\xE7\xAB\xAF\xE5\x8F\xA3.example\",6023"));

    // A shown cell that is stored back unchanged keeps its bytes too; a changed one is encoded.
    QVERIFY(writeFile(path, fileWith(gbk, "old")));
    SettingsFile again(path);
    QVERIFY(again.read());
    QVERIFY2(again.write(0, 0, again.grid().cell(0, 0), &error), qPrintable(error));
    QCOMPARE(readFile(path), fileWith(gbk, "old"));
    QVERIFY2(again.write(0, 0, QStringLiteral("COM4"), &error), qPrintable(error));
    QCOMPARE(readFile(path), fileWith("COM4", "old"));
}

void TstCfgGrid::rewriteInPlaceInProtectedFolder()
{
    // A program copied into a folder its user may not write, with the settings file made writable:
    // no new file can be made beside it, so the file is rewritten in place.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Configure.txt"));
    QVERIFY(writeFile(path, "COM1\t\t\t\r\n"));
    QVERIFY(setMode(path, 0666));
    QVERIFY(setMode(dir.path(), 0555));
    const int status = inChild([&] {
        if (!dropRoot())
            return CannotDropRoot;
        SettingsFile file(path);
        QString error;
        return file.read() && file.write(0, 0, QStringLiteral("COM5"), &error) && error.isEmpty() ? 0 : 1;
    });
    QVERIFY(setMode(dir.path(), 0700));
    if (status == CannotDropRoot)
        QSKIP("running as root without a way to become an ordinary user");
    QCOMPARE(status, 0);
    QCOMPARE(readFile(path), QByteArray("COM5\t\t\t\r\n" + emptyLines(16) + "\r\n"));
    QCOMPARE(filesIn(dir.path()), QStringList{"Configure.txt"});
}

void TstCfgGrid::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("fullFileSystem"); // else a file size limit stops the write the same way
    QTest::addColumn<bool>("inPlace");        // the folder is protected, the file itself writable
    QTest::newRow("full file system, atomic") << true << false;
    QTest::newRow("full file system, in place") << true << true;
    QTest::newRow("file size limit, atomic") << false << false;
    QTest::newRow("file size limit, in place") << false << true;
}

void TstCfgGrid::failedWriteKeepsOldFile()
{
    QFETCH(bool, fullFileSystem);
    QFETCH(bool, inPlace);

    // The new contents need two 4 KiB pages where the old file has one: the write stops part-way.
    const QString longText(5000, QLatin1Char('x'));
    const QByteArray before = "COM1\t\t\t\r\n" + emptyLines(16) + "\r\n";
    QTemporaryDir dir;
    QVERIFY(setMode(dir.path(), 0755));
    const QString folder = dir.filePath(QStringLiteral("settings"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/Configure.txt");
    const QByteArray nativeFolder = QFile::encodeName(folder);

    const int status = inChild([&] {
        if (fullFileSystem) {
            // A 64 KiB tmpfs seen by this child alone, filled up after the settings file is made.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", nativeFolder.constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
                return CannotMount;
        }
        if (!writeFile(path, before) || !setMode(path, 0666))
            return CannotFill;
        if (fullFileSystem) {
            QFile filler(folder + QStringLiteral("/filler"));
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return CannotFill;
            const QByteArray page(4096, 'f');
            while (filler.write(page) == page.size()) {
            }
        } else {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return CannotFill;
        }
        if (inPlace && (!setMode(folder, 0555) || !dropRoot()))
            return CannotDropRoot;

        SettingsFile file(path);
        QString error;
        if (!file.read())
            return 1;
        if (file.write(2, 0, longText, &error))
            return 2; // the failure went unnoticed
        if (!error.contains(QStringLiteral("设置文件保持原样")))
            return 3;
        if (readFile(path) != before)
            return 4;
        QStringList left = filesIn(folder);
        left.removeAll(QStringLiteral("filler"));
        if (left != QStringList{QStringLiteral("Configure.txt")})
            return 5;
        return file.grid().cell(0, 2) == longText ? 0 : 6; // the next rewrite still carries it
    });
    if (status == CannotMount)
        QSKIP("no small file system can be mounted here (needs root)");
    if (status == CannotDropRoot)
        QSKIP("running as root without a way to become an ordinary user");
    const char *const why[] = {"",
                               "the old file was not read",
                               "the failed write was taken for a success",
                               "the failure was not described",
                               "the old file was not kept",
                               "a temporary file was left behind"};
    QVERIFY2(status == 0, status > 0 && status < 6 ? why[status] : qPrintable(QString::number(status)));
    if (!fullFileSystem)
        QCOMPARE(readFile(path), before);
    QVERIFY(setMode(folder, 0755));
    QCOMPARE(filesIn(folder), fullFileSystem ? QStringList() : QStringList{"Configure.txt"});
}

void TstCfgGrid::notARegularFile_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("named pipe") << false;
    QTest::newRow("symbolic link to a named pipe") << true;
}

void TstCfgGrid::notARegularFile()
{
    QFETCH(bool, throughLink);

    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString path = pipe;
    if (throughLink) {
        path = dir.filePath(QStringLiteral("Configure.txt"));
        QVERIFY(QFile::link(pipe, path));
    }

    // Reading must not wait for a writer that never comes: the start would show no window.
    const int status = inChild([&] {
        SettingsFile file(path);
        return file.read() ? 1 : 0;
    });
    QVERIFY2(status != -1, "reading the named pipe blocked");
    QCOMPARE(status, 0);

    SettingsFile file(path);
    file.grid().setCell(0, 0, QStringLiteral("COM9"));
    QVERIFY(!file.read());
    QCOMPARE(file.grid().cell(0, 0), QStringLiteral("COM9"));
    QString error;
    QVERIFY(!file.write(0, 0, QStringLiteral("COM2"), &error));
    QVERIFY2(error.contains(QStringLiteral("设置文件保持原样")), qPrintable(error));
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
}

void TstCfgGrid::writeCreatesFolder()
{
    // The user's configuration folder does not exist before the first save.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/qm27-config/Configure.txt"));
    SettingsFile file(path);
    QVERIFY(!file.read());
    QString error;
    QVERIFY2(file.write(0, 0, QStringLiteral("COM3"), &error), qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("COM3\t\t\t\r\n" + emptyLines(16) + "\r\n"));
}

QTEST_GUILESS_MAIN(TstCfgGrid)
#include "tst_cfggrid.moc"
