// The window's fonts on Windows: "宋体" and "楷体_GB2312" are used where the system has them, and the
// substitutes only where it does not. tools/windows.sh gives its Wine prefix a "宋体" (a font replacement
// naming one of the machine's CJK fonts) and no "楷体_GB2312", as a Chinese Windows 7 or later has.
#include "ui/controls.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class TestWinFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void presentFontIsUsed();
    void missingFontIsSubstituted();
};

void TestWinFonts::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
}

void TestWinFonts::presentFontIsUsed()
{
    QVERIFY2(QFontDatabase::hasFamily(ui::SongTi), "the system has no 宋体 (tools/windows.sh maps one)");
    const QFont font = ui::windowFont(ui::SongTi, 14.25);
    QCOMPARE(QFontInfo(font).family(), ui::SongTi);
}

void TestWinFonts::missingFontIsSubstituted()
{
    QVERIFY(!QFontDatabase::hasFamily(ui::KaiTi));
    const QFont font = ui::windowFont(ui::KaiTi, 12);
    const QStringList substitutes = QFont::substitutes(ui::KaiTi);
    QVERIFY(!substitutes.isEmpty());
    const QString used = QFontInfo(font).family();
    // The substitution table keeps its names in lower case.
    QVERIFY2(substitutes.contains(used, Qt::CaseInsensitive),
             qPrintable(used + QStringLiteral(" is none of ") + substitutes.join(u',')));
}

QTEST_MAIN(TestWinFonts)
#include "tst_winfonts.moc"
