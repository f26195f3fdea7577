// The help window: one modeless instance opened from "说明", its note shown once with one line break,
// its label fixed in place, and its life independent of the main window.
#include "harness.h"
#include "ui/helpwindow.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

namespace {

// Help windows have no parent, so they appear among the top-level widgets. Counting the visible
// ones shows whether a second press opened another.
QList<HelpWindow *> openHelpWindows()
{
    QList<HelpWindow *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *help = qobject_cast<HelpWindow *>(w); help && help->isVisible())
            found << help;
    }
    return found;
}

QString noteText()
{
    // The label is expected to hold both parts joined by one CR LF.
    return HelpWindow::firstText() + QStringLiteral("\r\n") + HelpWindow::secondText();
}

// Closes the window as its close box does and waits until it is gone.
bool closeAndWait(HelpWindow *help)
{
    // close() alone need not destroy the window, and the QPointer turns null only once the object
    // is deleted. The wait, bounded by qWaitFor's default timeout, therefore passes only if
    // closing also destroys the window.
    QPointer<HelpWindow> watched(help);
    help->close();
    return QTest::qWaitFor([&] { return watched.isNull(); });
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT
private slots:
    void theNote();
    void secondClickRaisesTheSameWindow();
    void closeAndReopenShowsTheNoteOnce();
    void labelKeepsItsPlaceWhenResized();
    void crLfIsOneLineBreak();
    void outlivesTheMainWindow();
};

void TestHelpWindow::theNote()
{
    Harness h;
    QVERIFY(h.show());
    h.window->findChild<QAction *>("SM")->trigger();
    HelpWindow *help = h.window->helpWindow();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));

    QCOMPARE(help->objectName(), QStringLiteral("suomen"));
    QCOMPARE(help->windowTitle(), QStringLiteral("Form1"));
    // With no parent widget, the window is its own top-level and is not owned by the main window.
    QVERIFY(!help->parentWidget());
    QCOMPARE(help->size(), QSize(623, 365));
    QVERIFY(help->windowFlags() & Qt::WindowMinMaxButtonsHint);
    QVERIFY(help->maximumSize().width() > 623); // sizable
    QVERIFY(!help->isModal());

    QLabel *label = help->findChild<QLabel *>("Label1");
    QCOMPARE(label, help->label());
    // The label's rectangle is fixed, and the resize test checks it again.
    QCOMPARE(label->geometry(), QRect(56, 24, 505, 297));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->text(), noteText());
    QCOMPARE(HelpWindow::firstText().size(), 51);
    QCOMPARE(HelpWindow::secondText().size(), 31);

    // The main window stays usable.
    QVERIFY(h.button("cmdOpenPort")->isEnabled());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(closeAndWait(help));
}

void TestHelpWindow::secondClickRaisesTheSameWindow()
{
    Harness h;
    QVERIFY(h.show());
    QAction *sm = h.window->findChild<QAction *>("SM");
    sm->trigger();
    QPointer<HelpWindow> first = h.window->helpWindow();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // The window is minimized first, so the second trigger must restore that same object rather
    // than create a new one.
    first->showMinimized();
    sm->trigger();
    QCOMPARE(h.window->helpWindow(), first.data());
    QCOMPARE(openHelpWindows().size(), 1);
    QVERIFY(!first->isMinimized());
    QCOMPARE(first->label()->text(), noteText());
    QVERIFY(closeAndWait(first));
}

void TestHelpWindow::closeAndReopenShowsTheNoteOnce()
{
    Harness h;
    QVERIFY(h.show());
    QAction *sm = h.window->findChild<QAction *>("SM");
    for (int round = 0; round < 3; ++round) {
        sm->trigger();
        // Each round presses twice, and the second press must find the open window. After closing,
        // helpWindow() returns null and the next round gets a new window.
        sm->trigger();
        HelpWindow *help = h.window->helpWindow();
        QVERIFY(help);
        QCOMPARE(openHelpWindows(), QList<HelpWindow *>{help});
        QCOMPARE(help->label()->text(), noteText());
        QVERIFY(closeAndWait(help));
        QVERIFY(!h.window->helpWindow());
        QVERIFY(h.window->isVisible());
    }
}

void TestHelpWindow::labelKeepsItsPlaceWhenResized()
{
    // Built on its own, without a main window.
    HelpWindow help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    for (const QSize size : {QSize(200, 120), QSize(1000, 700), QSize(623, 365)}) {
        help.resize(size);
        // QTRY_COMPARE is used because a resize can reach the window after the call returns.
        QTRY_COMPARE(help.size(), size);
        // Nothing moves the label, so its rectangle is the same at every size, smaller or larger.
        QCOMPARE(help.label()->geometry(), QRect(56, 24, 505, 297));
    }
}

void TestHelpWindow::crLfIsOneLineBreak()
{
    // The label drawn with CR LF looks exactly as with a single line feed, and unlike with two.
    HelpWindow help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QLabel *label = help.label();
    // The first image uses the text as the window built it, with CR LF.
    const QImage withCrLf = label->grab().toImage();
    label->setText(HelpWindow::firstText() + QStringLiteral("\n") + HelpWindow::secondText());
    const QImage withLf = label->grab().toImage();
    label->setText(HelpWindow::firstText() + QStringLiteral("\n\n") + HelpWindow::secondText());
    const QImage withTwo = label->grab().toImage();
    QCOMPARE(withCrLf, withLf);
    QVERIFY(withCrLf != withTwo);
}

void TestHelpWindow::outlivesTheMainWindow()
{
    auto h = std::make_unique<Harness>();
    QVERIFY(h->show());
    h->window->findChild<QAction *>("SM")->trigger();
    QPointer<HelpWindow> help = h->window->helpWindow();
    QVERIFY(QTest::qWaitForWindowExposed(help));

    h->window->close();
    // The main window is closed and the harness destroyed, and processEvents lets pending
    // deletions run before the help window is checked.
    h.reset();
    QCoreApplication::processEvents();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->label()->text(), noteText());
    QVERIFY(closeAndWait(help));
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
