// The dialogs in English: the configuration dialog, the bus view, the scan dialog and the traffic log, each
// after some work on a bus of fake devices, and the window's configuration and scan menus. Nothing shown
// is left in Chinese, and no caption is cut.
#include "device/rtuframe.h"
#include "lang/lang.h"
#include "support/chinese.h"
#include "support/fixedclock.h"
#include "support/syncrunner.h"
#include "ui/busview.h"
#include "ui/harness.h"
#include "ui/profiledialog.h"
#include "ui/scandialog.h"
#include "ui/trafficlogmodel.h"
#include "ui/trafficlogwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTreeView>

namespace {

// Devices at a few unit addresses: every holding register reads 0 but the address register, which holds
// the unit; writes are echoed.
class FakeDevices : public SyncRunner
{
public:
    // Units that answer; a request to any other unit gets no reply bytes and the outcome NoReply.
    QList<int> units{1, 5};

    // Builds each reply from its request: unit and function echoed, a read adds a byte count of
    // two per register and one word per register, a single write echoes the whole request, and any
    // other function echoes its first six bytes. Example: 01 03 00 01 00 02 gives 01 03 04
    // followed by two words, the address register's word holding 1. The reply gets its check, and
    // classifyReply sets the outcome and exception code from both frames.
    Exchange transact(const QByteArray &request) override
    {
        Exchange e;
        // The request is kept with its check appended, the same way the reply is, so the traffic
        // log shows both frames whole.
        e.request = rtu::withCrc(request);
        e.elapsedMs = 5;
        const int unit = rtu::byteAt(request, 0);
        if (!units.contains(unit)) {
            e.outcome = Outcome::NoReply;
            return e;
        }
        QByteArray reply = request.left(2);
        switch (rtu::byteAt(request, 1)) {
        case rtu::ReadHolding: {
            const quint16 reg = rtu::wordAt(request, 2);
            const quint16 count = rtu::wordAt(request, 4);
            reply += char(2 * count);
            for (quint16 r = reg; r < reg + count; ++r)
                rtu::appendWord(reply, r == device::entry(device::Meaning::Address).reg ? quint16(unit) : 0);
            break;
        }
        case rtu::WriteSingle:
            reply = request;
            break;
        default:
            reply = request.left(6);
        }
        e.reply = rtu::withCrc(reply);
        // classifyReply judges the finished reply against the request and writes any exception
        // code through the pointer.
        e.outcome = classifyReply(e.request, e.reply, &e.exceptionCode);
        return e;
    }
};

// What a widget shows that must be English, and whether its caption fits.
class Inspector
{
public:
    // Each problem is one line, and all of them are joined into the failure message.
    QStringList problems;

    // Any text in which hasChinese finds Chinese is recorded with the object's name and the kind
    // of text.
    void text(const QObject *where, const char *what, const QString &text)
    {
        if (hasChinese(text))
            problems << QStringLiteral("%1 %2: %3").arg(where->objectName(), QLatin1String(what), text);
    }

    // The '&' mnemonic markers are removed, and each line is measured apart in the widget's own
    // font; only the widest must fit. Example: "&Open\nPort" measures "Open" and "Port" and keeps
    // the wider.
    void fits(const QWidget *w, const QString &caption, int room)
    {
        int widest = 0;
        for (const QString &line : QString(caption).remove(QLatin1Char('&')).split(QLatin1Char('\n')))
            widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
        if (widest > room)
            problems << QStringLiteral("%1 cut: \"%2\" needs %3 px, has %4")
                            .arg(w->objectName(), caption)
                            .arg(widest)
                            .arg(room);
    }

    // For each column, the header caption is checked for Chinese and, where the header shows that
    // section, for fit within the section less its margin on both sides. Then each row's cell text
    // and tooltip in that column are checked.
    void model(const QAbstractItemView *view)
    {
        const QAbstractItemModel *m = view->model();
        const QHeaderView *header = nullptr;
        if (auto *table = qobject_cast<const QTableView *>(view))
            header = table->horizontalHeader();
        else if (auto *tree = qobject_cast<const QTreeView *>(view))
            header = tree->header();
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString caption = m->headerData(c, Qt::Horizontal).toString();
            text(view, "header", caption);
            if (header && header->isVisible() && !header->isSectionHidden(c))
                fits(header, caption,
                     header->sectionSize(c) - 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin));
            for (int r = 0; r < m->rowCount(); ++r) {
                text(view, "cell", m->index(r, c).data().toString());
                text(view, "cell tooltip", m->index(r, c).data(Qt::ToolTipRole).toString());
            }
        }
    }

    void menu(const QMenu *menu)
    {
        text(menu, "menu", menu->title());
        for (const QAction *a : menu->actions()) {
            text(menu, "action", a->text());
            text(menu, "action tooltip", a->toolTip());
        }
    }

    // Only the first type that matches is inspected, in this order, and window titles and tooltips
    // are checked for every widget.
    void widget(const QWidget *w)
    {
        if (w->isWindow())
            text(w, "title", w->windowTitle());
        text(w, "tooltip", w->toolTip());
        if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
            text(w, "text", b->text());
            // A check box's caption shares the width with its indicator, so the indicator's width
            // is taken off; other buttons have their whole width.
            const int indicator =
                qobject_cast<const QCheckBox *>(w) ? w->style()->pixelMetric(QStyle::PM_IndicatorWidth) : 0;
            fits(w, b->text(), w->width() - indicator);
        } else if (auto *l = qobject_cast<const QLabel *>(w)) {
            text(w, "text", l->text());
            // A word-wrapped label wraps instead of being cut, so only labels that don't wrap are
            // measured.
            if (!l->wordWrap())
                fits(w, l->text(), l->contentsRect().width());
        } else if (auto *e = qobject_cast<const QLineEdit *>(w)) {
            text(w, "text", e->text());
            text(w, "placeholder", e->placeholderText());
        } else if (auto *c = qobject_cast<const QComboBox *>(w)) {
            for (int i = 0; i < c->count(); ++i)
                text(w, "item", c->itemText(i));
        } else if (auto *s = qobject_cast<const QSpinBox *>(w)) {
            text(w, "prefix", s->prefix());
            text(w, "suffix", s->suffix());
        } else if (auto *p = qobject_cast<const QProgressBar *>(w)) {
            text(w, "progress", p->text());
        } else if (auto *v = qobject_cast<const QAbstractItemView *>(w); v && !qobject_cast<const QHeaderView *>(w)) {
            model(v);
        } else if (auto *m = qobject_cast<const QMenu *>(w)) {
            menu(m);
        }
    }

    // The root and each descendant visible relative to the root are inspected; widgets hidden from
    // it are skipped.
    void tree(const QWidget *root)
    {
        widget(root);
        for (const QWidget *w : root->findChildren<QWidget *>())
            if (w->isVisibleTo(root))
                widget(w);
    }
};

} // namespace

class TestEnglishDialogs : public QObject
{
    Q_OBJECT
private slots:
    // English must be installed before any dialog is built, so their texts come out translated.
    void initTestCase() { QVERIFY(lang::install({QStringLiteral("tst"), QStringLiteral("--lang"), QStringLiteral("en")})); }

    void nothingChineseNothingCut_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char *name : {"configuration", "bus view", "scan", "traffic log", "menus"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Each row builds one dialog over the fake bus, does enough work that its tables and results
    // are filled, and then inspects what it shows.
    void nothingChineseNothingCut()
    {
        QFETCH(QString, dialog);
        FakeDevices bus;
        profile::BlockMemory memory;
        FixedClock clock;
        Inspector inspect;

        if (dialog == QLatin1String("configuration")) {
            ProfileDialog d(bus, {}, [] { return std::optional<quint8>(1); }, memory);
            d.setPortText(QStringLiteral("/dev/ttyUSB0"));
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QVERIFY(finish(d.readAll()));
            inspect.tree(&d);
        } else if (dialog == QLatin1String("bus view")) {
            BusView v(bus, {}, memory, &clock);
            v.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v));
            // Scanning units 1 to 6 finds both fake units, 1 and 5, and gets no reply from the
            // rest, so found and silent rows both appear.
            QVERIFY(awaitTask(v.scanBus(1, 6)));
            QVERIFY(awaitTask(v.readReference(1)));
            QVERIFY(awaitTask(v.compareSelected()));
            inspect.tree(&v);
        } else if (dialog == QLatin1String("scan")) {
            ScanDialog d(&bus);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // Scanning up to 6 reaches unit 5.
            d.findChild<QSpinBox *>(QStringLiteral("scanTo"))->setValue(6);
            d.start();
            QTRY_VERIFY(!d.scanning());
            inspect.tree(&d);
        } else if (dialog == QLatin1String("traffic log")) {
            TrafficLogModel model;
            for (const char *hex : {"010300010001", "020300010001"}) {
                Exchange e = bus.transact(QByteArray::fromHex(hex));
                // The caption is translated in the BusView context, so the row carries text that
                // is already English.
                e.caption = QCoreApplication::translate("BusView", "查找设备");
                model.append(e);
            }
            // The window's buttons record their Chinese captions; the log shows them translated.
            Exchange button = bus.transact(QByteArray::fromHex("010300010001"));
            button.caption = QStringLiteral("读取通信地址");
            model.append(button);
            // A write to unit 1 is marked refused with exception 02, so the log also shows a
            // refusal, though the fake device echoes writes.
            Exchange refused = bus.transact(QByteArray::fromHex("0106000A0001"));
            refused.outcome = Outcome::Exception;
            refused.exceptionCode = 2;
            model.append(refused);
            TrafficLogWindow w(&model);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            inspect.tree(&w);
        } else {
            // Only the configuration menu and the scan menu's caption are inspected on the main
            // window.
            Harness h;
            QVERIFY(h.show());
            inspect.menu(h.find<QMenu>(QStringLiteral("SBPZ")));
            inspect.text(h.window.get(), "scan menu", h.find<QAction>(QStringLiteral("scanMenu"))->text());
        }
        QVERIFY2(inspect.problems.isEmpty(), qPrintable(inspect.problems.join(QLatin1Char('\n'))));
    }
};

// The dialogs are widgets, so the test needs a full application with a display.
QTEST_MAIN(TestEnglishDialogs)
#include "tst_english_dialogs.moc"
