// The window's 设备配置 menu and dialog on qm27-sim through the real serial adapter: read all fills the
// table and the pages (and a channel chosen later shows its own values), compare highlights, saving
// writes a profile (and keeps the old file when the disk fills), writing lists the changes, asks first
// and verifies, and a bad file sends nothing.
#include "ui/devicelink.h"
#include "link/serialadapter.h"
#include "profile/profile.h"
#include "support/filesizelimit.h"
#include "support/fixedclock.h"
#include "support/simprocess.h"
#include "support/syncrunner.h"
#include "ui/controls.h"
#include "ui/mainwindow.h"
#include "ui/profiledialog.h"

#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Each private slot below is one test; QtTest runs init before and cleanup after every slot, so
// each test gets a freshly started simulator, serial adapter and main window with the port already
// open.
class TestProfileDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readAllFillsTableAndPages();
    void compareSaveAndWrite();
    void badFileSendsNothing();
    void saveOnAFullDiskKeepsTheOldFile();
    void failedReadLeavesNoOtherDevicesValues();

private:
    QAction *menuEntry(const char *name) const { return m_window->findChild<QAction *>(QLatin1String(name)); }
    // Null until a profile menu entry has been triggered; the first test checks this before
    // opening the dialog.
    ProfileDialog *dialog() const { return m_window->findChild<ProfileDialog *>(); }
    QString text(const char *control) const
    {
        return m_window->findChild<QLineEdit *>(QLatin1String(control))->text();
    }
    QColor colour(const char *control) const
    {
        return m_window->findChild<Indicator *>(QLatin1String(control))->colour();
    }
    // Finds the table row by the setting's position in profile::settings(), since the table's rows
    // follow that list. Column 2 holds the value read from the device and column 3 holds the
    // loaded file's value. An unknown key gives an empty string.
    QString cell(const QString &key, int column) const
    {
        const QList<profile::Setting> &all = profile::settings();
        for (int row = 0; row < all.size(); ++row)
            if (all.at(row).key == key)
                return dialog()->findChild<QTableWidget *>()->item(row, column)->text();
        return {};
    }
    // Writes the bytes into the temporary directory and returns the full path, ready for loadFile.
    QString writeFile(const QString &name, const QByteArray &json)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(json);
        return f.fileName();
    }

    // One directory serves every test in the run. The simulator links and saved files inside it
    // are told apart by name.
    QTemporaryDir m_dir;
    FixedClock m_clock;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<SerialAdapter> m_port;
    std::unique_ptr<MainWindow> m_window;
    QStringList m_messages;
    // Counts init calls so each test's link file has its own name, e.g. dev-1.tty for the first
    // test and dev-2.tty for the second.
    int m_runs = 0;
};

void TestProfileDialog::init()
{
    m_sim = std::make_unique<SimProcess>(QStringLiteral(QM27_SIM_PATH));
    QVERIFY(m_sim->start(m_dir.filePath(QStringLiteral("dev-%1.tty").arg(++m_runs))));
    m_port = std::make_unique<SerialAdapter>();
    // The window keeps raw pointers to the adapter and the clock, so both must outlive it.
    m_window =
        std::make_unique<MainWindow>(m_port.get(), m_dir.filePath(QStringLiteral("Configure.txt")), &m_clock);
    // Collects every message the window would show, so a test can assert that none appeared.
    m_window->setMessageHandler([this](const QString &t) { m_messages << t; });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Typing the simulator's link path and clicking open goes through the same controls a user
    // would.
    m_window->findChild<QComboBox *>(QStringLiteral("ComboPort"))->setEditText(m_sim->linkPath());
    m_window->findChild<QPushButton *>(QStringLiteral("cmdOpenPort"))->click();
    QVERIFY(m_window->link()->isOpen());
}

void TestProfileDialog::cleanup()
{
    // Reset in reverse order of creation: the window uses m_port, and the port is linked to the
    // simulator.
    m_window.reset();
    m_port.reset();
    m_sim.reset();
    m_messages.clear();
}

void TestProfileDialog::readAllFillsTableAndPages()
{
    // T2 differs from T1 on the device, and the relay page has T1 chosen before the read.
    auto *relayChannel = m_window->findChild<QComboBox *>(QStringLiteral("RYCH"));
    relayChannel->setCurrentIndex(0);
    QVERIFY(dialog() == nullptr);
    menuEntry("profileReadAll")->trigger();
    QVERIFY(dialog());
    // Polls until the read has finished with a device result; device() stays null until a read
    // succeeds.
    QTRY_VERIFY(dialog()->device() && !dialog()->busy());
    QCOMPARE(cell(QStringLiteral("T3.relay_upper"), 2), QStringLiteral("100.0"));
    QCOMPARE(cell(QStringLiteral("connection"), 2), QStringLiteral("域名"));
    QCOMPARE(cell(QStringLiteral("server"), 2), QStringLiteral("\"example.com\",6023"));
    // The progress bar ends at 15, the same number of frames the simulator receives for one full
    // read in badFileSendsNothing.
    QCOMPARE(dialog()->findChild<QProgressBar *>()->value(), 15);

    // Fixed settings on their pages, channel settings for the channel each page shows.
    QCOMPARE(text("addrbok"), QStringLiteral("1"));
    QCOMPARE(text("baocuntime"), QStringLiteral("60"));
    QCOMPARE(text("listnum"), QStringLiteral("1024"));
    QCOMPARE(text("wwwread"), QStringLiteral("\"example.com\",6023"));
    QCOMPARE(text("bgsj"), QStringLiteral("30"));
    QCOMPARE(colour("rc_en"), QColor(255, 0, 0));
    QCOMPARE(text("relayth"), QStringLiteral("100"));
    // No calibration value was put on the sensor page, because no channel was selected there at
    // read time.
    QVERIFY(text("tadjust") != QStringLiteral("0")); // the sensor page chose no channel

    // A value changed through the dialog's write, then another channel chosen: its value from the read.
    const QString file = writeFile(QStringLiteral("t2.json"),
                                   R"({"format": "qm27-profile", "version": 1,
                                       "settings": {"channels": {"T2": {"relay_upper": -12.5, "calibration": 0.7}}}})");
    QVERIFY(dialog()->loadFile(file));
    QString asked;
    // Records the question that writeLoaded asks and accepts it, so the test can inspect the
    // listed changes.
    dialog()->setConfirmHandler([&](const QString &q) {
        asked = q;
        return true;
    });
    QVERIFY(awaitTask(dialog()->writeLoaded()));
    // Each change is listed as the old device value, an arrow, then the new value.
    QVERIFY(asked.contains(QStringLiteral("T2 继电器动作值上限：100.0 → -12.5")));
    QVERIFY2(asked.contains(QStringLiteral("将向设备地址 0（%1）写入以下 2 项设置").arg(m_sim->linkPath())),
             qPrintable(asked));
    QCOMPARE(cell(QStringLiteral("T2.relay_upper"), 2), QStringLiteral("-12.5"));
    // A second read refreshes the values behind the pages, so the channel switches below show
    // device values.
    awaitTask(dialog()->readAll());
    relayChannel->setCurrentIndex(1);
    // The page shows "-12.5" for T2, and T1 shows "100" while the table shows "100.0", so the page
    // and table format numbers independently.
    QCOMPARE(text("relayth"), QStringLiteral("-12.5"));
    m_window->findChild<QComboBox *>(QStringLiteral("adjustCH"))->setCurrentIndex(1);
    QCOMPARE(text("tadjust"), QStringLiteral("0.7"));
    relayChannel->setCurrentIndex(0);
    QCOMPARE(text("relayth"), QStringLiteral("100"));
    QVERIFY(m_messages.isEmpty());
}

void TestProfileDialog::compareSaveAndWrite()
{
    menuEntry("profileReadAll")->trigger();
    ProfileDialog *d = dialog();
    QTRY_VERIFY(d->device() && !d->busy());
    const QString saved = m_dir.filePath(QStringLiteral("saved.json"));
    QVERIFY(awaitTask(d->saveTo(saved)));
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList errors;
    const auto p = profile::fromJson(f.readAll(), &errors);
    QVERIFY(p);
    // The saved profile holds exactly the values from the read, plus the port they came from.
    QCOMPARE(p->values, d->device()->values);
    QCOMPARE(p->port, m_sim->linkPath());

    f.seek(0);
    // The replacements rely on the saved JSON spelling these pairs exactly this way. If they match
    // nothing, the file is unchanged and the comparison checks below fail.
    const QByteArray changed = f.readAll()
                                   .replace("\"backlight_s\": 30", "\"backlight_s\": 45")
                                   .replace("\"address\": 1", "\"address\": 3");
    QVERIFY(d->loadFile(writeFile(QStringLiteral("changed.json"), changed)));
    QCOMPARE(cell(QStringLiteral("backlight_s"), 3), QStringLiteral("45"));
    // The row is worked out by pointer difference into settings(), the same ordering that cell()
    // relies on. The pale yellow background marks a device value that differs from the file.
    QCOMPARE(
        d->findChild<QTableWidget *>()
            ->item(int(profile::findSetting(QStringLiteral("backlight_s")) - profile::settings().data()), 2)
            ->background()
            .color(),
        QColor(255, 236, 140));
    // The address differs too, but counts only when it is to be written.
    auto *status = d->findChild<QLabel *>(QStringLiteral("profileStatus"));
    QVERIFY2(status->text().contains(QStringLiteral("1 项不同")), qPrintable(status->text()));
    d->findChild<QCheckBox *>(QStringLiteral("profileWithAddress"))->setChecked(true);
    QVERIFY2(status->text().contains(QStringLiteral("2 项不同")), qPrintable(status->text()));
    d->findChild<QCheckBox *>(QStringLiteral("profileWithAddress"))->setChecked(false);

    // Declined: nothing written. Accepted: only the backlight, not the address (not asked for).
    d->setConfirmHandler([](const QString &) { return false; });
    // Declining the confirmation makes the task report failure and send nothing.
    QVERIFY(!awaitTask(d->writeLoaded()));
    // The log is cleared so the check below sees only frames from the accepted write.
    m_sim->clearLog();
    // Refuses any question that mentions the address, so this passes only if the address was left
    // out of the write.
    d->setConfirmHandler([](const QString &q) { return !q.contains(QStringLiteral("通信地址")); });
    QVERIFY(awaitTask(d->writeLoaded()));
    // The frame's last word, 0x002D, is 45, the new backlight value, and the leading 00 matches
    // device address 0.
    QTRY_VERIFY(m_sim->received().join(' ').contains(QStringLiteral("00 06 00 5B 00 2D")));
    QCOMPARE(cell(QStringLiteral("backlight_s"), 2), QStringLiteral("45"));
    // The address stays at 1 because profileWithAddress was unchecked again before writing.
    QCOMPARE(cell(QStringLiteral("address"), 2), QStringLiteral("1"));
    QVERIFY(d->findChild<QLabel *>(QStringLiteral("profileStatus"))
                ->text()
                .contains(QStringLiteral("已写入并核对 1 项")));
}

// A read that fails (no device at the address now in the box) clears what the last read showed, so
// that neither the table nor a save passes another device's values for this one's.
void TestProfileDialog::failedReadLeavesNoOtherDevicesValues()
{
    menuEntry("profileReadAll")->trigger();
    ProfileDialog *d = dialog();
    QTRY_VERIFY(d->device() && !d->busy());
    QVERIFY2(d->windowTitle().contains(QStringLiteral("设备地址 0")), qPrintable(d->windowTitle()));
    QCOMPARE(cell(QStringLiteral("backlight_s"), 2), QStringLiteral("30"));

    // The address box now names a unit the simulator does not answer to.
    m_window->findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QStringLiteral("7"));
    QVERIFY(!awaitTask(d->readAll()));
    QVERIFY(!d->device());
    QCOMPARE(cell(QStringLiteral("backlight_s"), 2), QString());
    QCOMPARE(d->windowTitle(), QStringLiteral("设备配置"));
    QVERIFY(d->findChild<QLabel *>(QStringLiteral("profileStatus"))->text().contains(QStringLiteral("设备地址 7")));
    const QString path = m_dir.filePath(QStringLiteral("unit7.json"));
    // With no device values held, saving fails and creates no file.
    QVERIFY(!awaitTask(d->saveTo(path)));
    QVERIFY(!QFile::exists(path));
}

void TestProfileDialog::badFileSendsNothing()
{
    menuEntry("profileReadAll")->trigger();
    ProfileDialog *d = dialog();
    QStringList told;
    d->setMessageHandler([&](const QString &t) { told << t; });
    // Waits for all 15 read frames so that the log cleared below starts empty.
    QTRY_COMPARE(m_sim->received().size(), 15);
    QTRY_VERIFY(!d->busy());
    m_sim->clearLog();
    QVERIFY(
        !d->loadFile(writeFile(QStringLiteral("bad.json"), R"({"format": "qm27-profile", "version": 9})")));
    QCOMPARE(told.size(), 1);
    QVERIFY(told.first().contains(QStringLiteral("version")));
    // The failed load left no file loaded, so there is nothing to write.
    QVERIFY(!awaitTask(d->writeLoaded())); // no file loaded
    QVERIFY(awaitTask(d->readAll()));
    // After the clear, only a full read's 15 frames arrive, so the bad load and the refused write
    // sent nothing.
    QTRY_COMPARE(m_sim->received().size(), 15); // only the read: nothing else was sent
}

void TestProfileDialog::saveOnAFullDiskKeepsTheOldFile()
{
    menuEntry("profileReadAll")->trigger();
    ProfileDialog *d = dialog();
    QTRY_VERIFY(d->device() && !d->busy());
    QStringList told;
    d->setMessageHandler([&](const QString &t) { told << t; });
    const QByteArray old = R"({"format": "qm27-profile", "version": 1})";
    const QString path = writeFile(QStringLiteral("kept.json"), old);
    bool saved = true;
    {
        // A profile is about 2 KB: the new one stops part-way.
        FileSizeLimit limit(1000);
        QVERIFY(limit.isSet());
        saved = awaitTask(d->saveTo(path));
    }
    // The save reports failure, and its single message names the path and says the old file was
    // kept.
    QVERIFY(!saved);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(path) && told.first().contains(QStringLiteral("原来的文件保持原样")),
             qPrintable(told.first()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old file's bytes are unchanged by the interrupted save.
    QCOMPARE(f.readAll(), old);
}

// Q_OBJECT is declared in this .cpp, so the moc output must be included here for the test slots to
// be found.
QTEST_MAIN(TestProfileDialog)
#include "tst_profiledialog.moc"
