// The settings grid against Configure.txt bytes: the fixed 17-line form, what the reader cuts from odd
// files, and rewrites that replace the file whole or leave it as it was.
#include "settings/cfggrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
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

QTEST_GUILESS_MAIN(TstCfgGrid)
#include "tst_cfggrid.moc"
