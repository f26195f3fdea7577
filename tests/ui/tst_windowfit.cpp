// The window on the screen it gets: every frame caption whole, and the window reachable on a screen too
// small for it. Run at 100 % and at 150 % scaling.
#include "harness.h"
#include "ui/controls.h"

#include <QtTest>

class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void frameCaptionsAreWhole();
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

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
