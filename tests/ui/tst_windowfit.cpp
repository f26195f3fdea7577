// The window on the screen it gets: every frame caption whole, and the window reachable on a screen too
// small for it. Run at 100 % and at 150 % scaling.
#include "harness.h"
#include "ui/controls.h"
#include "ui/windowplacement.h"

#include <QScrollArea>
#include <QScrollBar>

#include <QtTest>

class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void frameCaptionsAreWhole();
    void windowStaysOnTheScreen_data();
    void windowStaysOnTheScreen();
};

void TestWindowFit::frameCaptionsAreWhole()
{
    Harness h;
    QVERIFY(h.show());
    int checked = 0;
    for (int page = 0; page < h.tabs()->count(); ++page) {
        h.tabs()->setCurrentIndex(page);
        for (Frame *frame : h.window->findChildren<Frame *>()) {
            if (!frame->isVisible())
                continue;
            // What is drawn over the caption: the frame's children and the controls on top of it.
            QList<QRectF> over;
            for (QWidget *w : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (w->isVisible())
                    over << QRectF(w->geometry());
            }
            const QObjectList &siblings = frame->parentWidget()->children();
            for (qsizetype i = siblings.indexOf(frame) + 1; i < siblings.size(); ++i) {
                auto *w = qobject_cast<QWidget *>(siblings.at(i));
                if (w && w->isVisible())
                    over << QRectF(w->geometry().translated(-frame->pos()));
            }

            // The caption's pixels: where the frame painted alone differs from the frame without one.
            const qreal ratio = frame->devicePixelRatioF();
            const auto paintAlone = [&] {
                QImage image((QSizeF(frame->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                frame->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
                return image;
            };
            const QString title = frame->title();
            const QImage titled = paintAlone();
            frame->setTitle(QString());
            const QImage untitled = paintAlone();
            frame->setTitle(title);

            // None is under another control, and none touches the frame's top edge, where it would be cut.
            int strokes = 0;
            for (int y = 0; y < titled.height(); ++y) {
                for (int x = 0; x < titled.width(); ++x) {
                    if (titled.pixel(x, y) == untitled.pixel(x, y))
                        continue;
                    ++strokes;
                    const QPointF at((x + 0.5) / ratio, (y + 0.5) / ratio);
                    for (const QRectF &r : std::as_const(over))
                        QVERIFY2(
                            !r.contains(at),
                            qPrintable(
                                QStringLiteral("%1 covered at %2,%3").arg(title).arg(at.x()).arg(at.y())));
                    QVERIFY2(y > 0, qPrintable(title + QStringLiteral(" cut at the top")));
                }
            }
            QVERIFY2(strokes > 0, qPrintable(title));
            ++checked;
        }
    }
    QVERIFY(checked >= 10);
}

void TestWindowFit::windowStaysOnTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<bool>("scrolls");
    const QMargins frame(4, 30, 4, 4);
    QTest::newRow("1280x1024 at 100 %") << QRect(0, 0, 1280, 1024) << frame << false;
    QTest::newRow("1280x1024 at 150 %") << QRect(0, 0, 853, 682) << frame << true;
    QTest::newRow("panel at the top") << QRect(0, 40, 1280, 700) << frame << true;
    QTest::newRow("second screen, narrow") << QRect(1280, 0, 600, 600) << frame << true;
    QTest::newRow("no frame, just fits") << QRect(0, 0, 676, 800) << QMargins() << false;
}

void TestWindowFit::windowStaysOnTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(bool, scrolls);
    Harness h;
    QVERIFY(h.show());
    QWidget *client = h.find("client");
    ui::fitIntoArea(h.window.get(), available, frame);

    // The whole window, frame and menu bar included, on the area; the client keeps its size.
    const QRect outer(h.window->pos(), h.window->size().grownBy(frame));
    QVERIFY2(available.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(outer.x())
                                                       .arg(outer.y())
                                                       .arg(outer.width())
                                                       .arg(outer.height())));
    QCOMPARE(client->size(), QSize(676, 725));
    auto *scroll = qobject_cast<QScrollArea *>(h.window->centralWidget());
    QCOMPARE(scroll != nullptr, scrolls);
    if (!scrolls) {
        QCOMPARE(h.window->centralWidget(), client);
        QCOMPARE(outer.center().x(), available.center().x());
        return;
    }
    // Scrolled to the end, the client's far corner comes into view.
    const auto scrolledIntoView = [&] {
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        const QPoint corner(client->width() - 1, client->height() - 1);
        return scroll->viewport()->rect().contains(client->mapTo(scroll->viewport(), corner)) &&
               !scroll->viewport()->rect().contains(client->mapTo(scroll->viewport(), QPoint()));
    };
    // The scroll area takes its new size from the event queue.
    QTRY_VERIFY(scrolledIntoView());
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
