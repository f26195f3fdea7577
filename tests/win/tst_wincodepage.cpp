// Configure.txt on a Chinese Windows: its text cells are in the system's ANSI code page, 936 (GBK), as
// a file made by the older program is. Run with that code page (Wine: LANG=zh_CN.UTF-8).
#include "link/serialport.h"
#include "settings/cfggrid.h"
#include "support/fixedclock.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

namespace {

// "串口", "温湿度", "\"服务器.example\",6023" in code page 936.
const QByteArray Port936 = "\xB4\xAE\xBF\xDA";
const QByteArray Words936 = "\xCE\xC2\xCA\xAA\xB6\xC8";
const QByteArray Server936 = "\"\xB7\xFE\xCE\xF1\xC6\xF7.example\",6023";
// Bytes no text of code page 936 encodes to: a lead byte without its trail byte.
const QByteArray Torn = "ab\x81";

QByteArray emptyLines(int n)
{
    QByteArray lines;
    for (int i = 0; i < n; ++i)
        lines += "\t\t\t\r\n";
    return lines;
}

// Line 0: the port and two cells the window never shows; line 1: more of those; line 2: the server
// address, shown only once typed.
QByteArray fileWith(const QByteArray &port, const QByteArray &server)
{
    return port + "\t" + Words936 + "\t" + Torn + "\t\r\n" + Words936 + "\t" + Port936 + "\t\t\r\n" + server +
           "\t\t\t\r\n" + emptyLines(14) + "\r\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window's port, never opened here.
class NoPort : public SerialPortInterface
{
public:
    bool select(const PortName &, QString *) override { return true; }
    bool open(QString *) override { return false; }
    bool close(QString *) override { return true; }
    bool isOpen() const override { return false; }
    void write(const QByteArray &) override {}
    QByteArray readAll() override { return {}; }
};

} // namespace

class TestWinCodePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cellsAreInTheAnsiCodePage_data();
    void cellsAreInTheAnsiCodePage();
    void unchangedCellsKeepTheirBytes();
    void windowShowsAndKeepsTheFile();
};

void TestWinCodePage::initTestCase()
{
    QVERIFY2(GetACP() == 936, qPrintable(QStringLiteral("ANSI code page %1, not 936 (Wine: LANG=zh_CN.UTF-8)")
                                             .arg(GetACP())));
}

void TestWinCodePage::cellsAreInTheAnsiCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("port") << QStringLiteral("串口") << Port936;
    QTest::newRow("words") << QStringLiteral("温湿度") << Words936;
    QTest::newRow("server") << QStringLiteral("\"服务器.example\",6023") << Server936;
    QTest::newRow("ascii") << QStringLiteral("COM3") << QByteArray("COM3");
}

void TestWinCodePage::cellsAreInTheAnsiCodePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    CfgGrid grid;
    grid.parse(bytes + "\t\t\t\r\n");
    QCOMPARE(grid.cell(0, 0), text);
    CfgGrid stored;
    stored.setCell(0, 0, text);
    QCOMPARE(stored.cellBytes(0, 0), bytes);
}

void TestWinCodePage::unchangedCellsKeepTheirBytes()
{
    // A cell whose bytes no text encodes to is stored back unchanged when its shown text is.
    CfgGrid grid;
    grid.parse(Torn + "\t\t\t\r\n");
    grid.setCell(0, 0, grid.cell(0, 0));
    QCOMPARE(grid.cellBytes(0, 0), Torn);
}

void TestWinCodePage::windowShowsAndKeepsTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Configure.txt"));
    QVERIFY(writeFile(path, fileWith(Port936, Server936)));

    const FixedClock clock;
    NoPort port;
    MainWindow window(&port, path, &clock);
    QStringList messages;
    window.setMessageHandler([&](const QString &text) { messages << text; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *portBox = window.findChild<QComboBox *>(QStringLiteral("ComboPort"));
    auto *other = window.findChild<QLineEdit *>(QStringLiteral("Text2"));
    // The stored port name is shown decoded.
    QCOMPARE(portBox->currentText(), QStringLiteral("串口"));

    // Leaving the port box rewrites the file; left as it was, not one byte changes.
    portBox->setFocus();
    other->setFocus();
    QCOMPARE(readFile(path), fileWith(Port936, Server936));
    // A new name changes the port cell alone, in code page 936.
    portBox->setFocus();
    portBox->setEditText(QStringLiteral("温湿度"));
    other->setFocus();
    QCOMPARE(readFile(path), fileWith(Words936, Server936));
    portBox->setFocus();
    portBox->setEditText(QStringLiteral("COM5"));
    other->setFocus();
    QCOMPARE(readFile(path), fileWith("COM5", Server936));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'|')));
}

QTEST_MAIN(TestWinCodePage)
#include "tst_wincodepage.moc"
