// The main window in English: on every page, no Chinese left in what the user sees, and every caption
// whole in the place the Chinese one had. Commands keep their Chinese captions in the records; the
// status line shows them in English.
#include "lang/lang.h"
#include "ui/commandcaption.h"
#include "ui/controls.h"
#include "support/chinese.h"
#include "ui/harness.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

// Every text a widget shows the user, each with what it is, for the message of a failure.
QList<std::pair<QString, QString>> shownTexts(QWidget *w)
{
    QList<std::pair<QString, QString>> texts{{QStringLiteral("tooltip"), w->toolTip()}};
    if (w->isWindow())
        texts.append({QStringLiteral("window title"), w->windowTitle()});
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        texts.append({QStringLiteral("text"), b->text()});
    if (auto *l = qobject_cast<QLabel *>(w))
        texts.append({QStringLiteral("text"), l->text()});
    if (auto *g = qobject_cast<QGroupBox *>(w))
        texts.append({QStringLiteral("title"), g->title()});
    if (auto *e = qobject_cast<QLineEdit *>(w))
        texts.append(
            {{QStringLiteral("text"), e->text()}, {QStringLiteral("placeholder"), e->placeholderText()}});
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        texts.append({{QStringLiteral("current text"), c->currentText()},
                      {QStringLiteral("placeholder"), c->placeholderText()}});
        for (int i = 0; i < c->count(); ++i)
            texts.append({QStringLiteral("item %1").arg(i), c->itemText(i)});
    }
    if (auto *t = qobject_cast<QTabWidget *>(w)) {
        for (int i = 0; i < t->count(); ++i)
            texts.append({{QStringLiteral("tab %1").arg(i), t->tabText(i)},
                          {QStringLiteral("tab tooltip %1").arg(i), t->tabToolTip(i)}});
    }
    if (auto *h = qobject_cast<QHeaderView *>(w); h && h->model()) {
        for (int i = 0; i < h->count(); ++i)
            texts.append(
                {QStringLiteral("header %1").arg(i), h->model()->headerData(i, h->orientation()).toString()});
    }
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        texts.append({QStringLiteral("text"), p->toPlainText()});
    return texts;
}

// The width the control's caption may take: what its style leaves inside it.
struct Room
{
    QString text;
    QFont font;
    qreal width = -1; // < 0: the widget has no one-line caption to fit
};

Room roomFor(QWidget *w)
{
    if (auto *frame = qobject_cast<Frame *>(w)) {
        // The caption starts 10 pixels in and keeps clear of the right border (2 pixels) by as much
        // as the gap before it (4).
        return {frame->title(), frame->captionFont(), frame->width() - 10.0 - 4 - 2};
    }
    if (auto *group = qobject_cast<QGroupBox *>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        return {group->title(), group->font(),
                qreal(group->style()
                          ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group)
                          .width())};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The label of a check or radio box starts after its indicator; a push button's text keeps a
        // pixel clear of its bevel on each side.
        const bool check = qobject_cast<QCheckBox *>(w) != nullptr;
        const bool radio = qobject_cast<QRadioButton *>(w) != nullptr;
        const QStyle::SubElement element = check   ? QStyle::SE_CheckBoxContents
                                           : radio ? QStyle::SE_RadioButtonContents
                                                   : QStyle::SE_PushButtonContents;
        const int clearance = check || radio ? 0 : 2;
        return {button->text(), button->font(),
                qreal(button->style()->subElementRect(element, &option, button).width() - clearance)};
    }
    if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap() && label->pixmap().isNull()) {
        const int indent = label->indent() > 0 ? label->indent() : 0;
        return {label->text(), label->font(),
                qreal(label->contentsRect().width() - 2 * label->margin() - indent)};
    }
    return {};
}

} // namespace

class TestEnglishWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void menuItems_data();
    void menuItems();
    void captions_data();
    void captions();
};

void TestEnglishWindow::initTestCase()
{
    QVERIFY(lang::install({QStringLiteral("tst"), QStringLiteral("--lang"), QStringLiteral("en")}));
    QCOMPARE(lang::current(), QStringLiteral("en"));
}

void TestEnglishWindow::pages_data()
{
    QTest::addColumn<int>("page");
    Harness h;
    for (int i = 0; i < h.tabs()->count(); ++i)
        QTest::newRow(qPrintable(h.tabs()->tabText(i))) << i;
}

void TestEnglishWindow::pages()
{
    QFETCH(int, page);
    Harness h;
    QVERIFY(h.show());
    h.tabs()->setCurrentIndex(page);
    QVERIFY(QTest::qWaitForWindowExposed(h.tabs()->currentWidget()));

    QList<QWidget *> shown{h.window.get()};
    for (QWidget *w : h.window->findChildren<QWidget *>()) {
        if (w->isVisible())
            shown << w;
    }
    int fitted = 0;
    for (QWidget *w : std::as_const(shown)) {
        const QString name =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        for (const auto &[what, text] : shownTexts(w))
            QVERIFY2(!hasChinese(text), qPrintable(QStringLiteral("%1, %2: %3").arg(name, what, text)));

        const Room room = roomFor(w);
        if (room.width < 0 || room.text.isEmpty())
            continue;
        const qreal advance = QFontMetricsF(room.font, w).horizontalAdvance(room.text);
        QVERIFY2(advance <= room.width, qPrintable(QStringLiteral("%1 \"%2\": %3 pixels in %4")
                                                       .arg(name, room.text)
                                                       .arg(advance)
                                                       .arg(room.width)));
        ++fitted;
    }
    QVERIFY(fitted > 0);

    // The tab captions, each centred over its tab, keep 3 pixels clear of the tab's edges.
    const QTabBar *bar = h.tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        const qreal advance = QFontMetricsF(bar->font(), bar).horizontalAdvance(bar->tabText(i));
        QVERIFY2(advance <= bar->tabRect(i).width() - 6, qPrintable(bar->tabText(i)));
    }
}

void TestEnglishWindow::menuItems_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("english");
    QTest::newRow("help") << "SM"
                          << "Help";
    QTest::newRow("traffic log") << "trafficLogAction"
                                 << "Traffic log";
    QTest::newRow("network wait") << "networkWait"
                                  << "Network wait";
}

// The menu bar items of the window itself; the profile and scan menus come with their dialogs.
void TestEnglishWindow::menuItems()
{
    QFETCH(QString, action);
    QFETCH(QString, english);
    Harness h;
    auto *item = h.window->menuBar()->findChild<QAction *>(action);
    if (!item)
        item = h.window->findChild<QAction *>(action);
    QVERIFY(item);
    QCOMPARE(item->text(), english);
}

void TestEnglishWindow::captions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("channel"); // the channel box's text, or empty for a button without one
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("shown");

    QTest::newRow("outside a frame") << "Command46"
                                     << ""
                                     << "读取通信地址"
                                     << "Read address";
    QTest::newRow("the clock") << "tiamset"
                               << ""
                               << "设置为当前时间"
                               << "Set to PC time";
    QTest::newRow("in a frame") << "Command65"
                                << ""
                                << "保存数据间隔(S)·读取"
                                << "Log interval (s) · Read";
    QTest::newRow("read of a named value, with channel") << "Command27"
                                                         << "T1"
                                                         << "动作值设置·上限读取（T1）"
                                                         << "Trip values · Read high (T1)";
    QTest::newRow("the box's prompt names no channel") << "Command92"
                                                       << "Select"
                                                       << "温度报警使能设置·打开"
                                                       << "Temperature alarm · On";
}

void TestEnglishWindow::captions()
{
    QFETCH(QString, button);
    QFETCH(QString, channel);
    QFETCH(QString, recorded);
    QFETCH(QString, shown);
    Harness h;
    QComboBox *box = nullptr;
    if (!channel.isEmpty()) {
        box = h.combo(QStringLiteral("RYCH"));
        ui::setComboText(box, channel);
    }
    const QString caption = ui::commandCaption(h.button(button), box);
    QCOMPARE(caption, recorded);
    QCOMPARE(ui::captionForDisplay(caption), shown);
}

QTEST_MAIN(TestEnglishWindow)
#include "tst_english_window.moc"
