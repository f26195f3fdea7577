// Where Configure.txt is kept: beside a portable copy of the program, in the user's configuration
// folder for an installed one.
#include "settings/cfggrid.h"
#include "settings/settingslocation.h"

#include <QCoreApplication>
#include <QTest>

using settings::ProgramFolder;

class TstSettingsLocation : public QObject
{
    Q_OBJECT
private slots:
    void decision_data();
    void decision();
    void thisProgram();
    void installFolderIsBuilt();
};

void TstSettingsLocation::decision_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<QString>("userFolder");
    QTest::addColumn<QString>("expected");

    const QString user = QStringLiteral("/home/tech/.config/qm27-config");
    QTest::newRow("portable copy") << true << false << user << "/opt/qm27/Configure.txt";
    QTest::newRow("portable copy with its file") << true << true << user << "/opt/qm27/Configure.txt";
    QTest::newRow("protected folder, writable file") << false << true << user << "/opt/qm27/Configure.txt";
    QTest::newRow("installed") << false << false << user << user + "/Configure.txt";
    QTest::newRow("installed, no home") << false << false << QString() << "/opt/qm27/Configure.txt";
}

void TstSettingsLocation::decision()
{
    QFETCH(bool, folderWritable);
    QFETCH(bool, fileWritable);
    QFETCH(QString, userFolder);
    QFETCH(QString, expected);

    const ProgramFolder program{QStringLiteral("/opt/qm27"), folderWritable, fileWritable};
    QCOMPARE(settings::configureTxtPath(program, userFolder), expected);
}

void TstSettingsLocation::thisProgram()
{
    // The test program runs from its build folder, which its user may write: a portable copy.
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/Configure.txt");
    QCOMPARE(settings::configureTxtPath(), expected);
    QCOMPARE(SettingsFile::defaultPath(), expected);
}

void TstSettingsLocation::installFolderIsBuilt()
{
    // The installed program recognises its folder only if the build told it where that is.
    QCOMPARE(settings::installFolder(), QStringLiteral(QM27_TEST_INSTALL_BINDIR));
}

QTEST_GUILESS_MAIN(TstSettingsLocation)
#include "tst_settingslocation.moc"
