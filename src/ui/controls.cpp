// The indicator circle, the list-only editable combo box and the equal-width tab control.
#include "controls.h"

#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QtMath>
#include <cmath>

QFont ui::windowFont(const QString &family, double points, bool bold)
{
    static const bool substituted = [] {
        if (QFont::substitutes(SongTi).isEmpty())
            QFont::insertSubstitutions(SongTi,
                                       {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("SimSun")});
        if (QFont::substitutes(KaiTi).isEmpty())
            QFont::insertSubstitutions(KaiTi, {QStringLiteral("AR PL UKai CN"),
                                               QStringLiteral("楷体"), // untranslated: a font family name
                                               QStringLiteral("KaiTi")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

Indicator::Indicator(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void Indicator::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void Indicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is the text-box background, so the circle stands out from the page.
    painter.setPen(QPen(palette().color(QPalette::Base), 1));
    painter.setBrush(m_colour);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

Frame::Frame(const QString &title, QWidget *parent) : QGroupBox(title, parent) {}

namespace {
// The caption sits this far right of the frame's left edge; the border stops 4 pixels before it.
constexpr qreal CaptionLeft = 10;
constexpr qreal CaptionGap = 4;
// Its strokes begin this far below the frame's top, and end at least this far above a control.
constexpr qreal CaptionMargin = 1;
constexpr qreal SmallestCaptionPoints = 6;

// The rectangle the strokes of `text` cover, relative to the start of its baseline, as the widget draws
// it. Measured by drawing it: the font's glyph boxes are rounded outwards and, for the CJK faces, stand
// two pixels or more above and below what shows.
QRectF strokesOf(const QString &text, const QFont &font, const QWidget *widget)
{
    static QHash<QString, QRectF> cache;
    const qreal ratio = widget->devicePixelRatioF();
    const int dpi = widget->logicalDpiY();
    const QString key = font.key() + QLatin1Char('|') + QString::number(ratio) + QLatin1Char('|') +
                        QString::number(dpi) + QLatin1Char('|') + text;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    const QFontMetricsF metrics(font, widget);
    const qreal margin = metrics.height();
    const QSizeF logical(metrics.horizontalAdvance(text) + 2 * margin, 3 * margin);
    QImage image((logical * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(widget->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // On whole device pixels, where the caption's baseline is put too.
    const QPointF origin(std::ceil(margin * ratio) / ratio, std::ceil(2 * margin * ratio) / ratio);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(origin, text);
    }
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            top = qMin(top, y);
            bottom = qMax(bottom, y);
            left = qMin(left, x);
            right = qMax(right, x);
        }
    }
    QRectF strokes;
    if (bottom >= 0)
        strokes = QRectF(left / ratio - origin.x(), top / ratio - origin.y(), (right - left + 1) / ratio,
                         (bottom - top + 1) / ratio);
    cache.insert(key, strokes);
    return strokes;
}
} // namespace

int Frame::roomBelowCaption(qreal left, qreal right) const
{
    int room = height();
    const auto consider = [&](const QWidget *w, const QRect &r) {
        if (!w->isHidden() && r.left() < right && r.right() >= left && r.top() >= 0)
            room = qMin(room, r.top());
    };
    for (const QObject *child : children()) {
        if (const auto *w = qobject_cast<const QWidget *>(child); w && !w->isWindow())
            consider(w, w->geometry());
    }
    // Controls placed over the frame by its parent are drawn after it, on top of the caption.
    if (const QWidget *parent = parentWidget()) {
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<Frame *>(this)) + 1; i > 0 && i < siblings.size();
             ++i) {
            if (const auto *w = qobject_cast<const QWidget *>(siblings.at(i)); w && !w->isWindow())
                consider(w, w->geometry().translated(-pos()));
        }
    }
    return room;
}

Frame::CaptionLayout Frame::captionLayout() const
{
    CaptionLayout layout{font(), {}, 0, CaptionLeft, 0};
    const QString caption = title();
    if (caption.isEmpty()) {
        layout.ink = QRectF(CaptionLeft, CaptionMargin, 0, QFontMetricsF(layout.font, this).height() / 2);
        return layout;
    }
    for (;;) {
        const QFontMetricsF metrics(layout.font, this);
        layout.advance = metrics.horizontalAdvance(caption);
        const QRectF tight = strokesOf(caption, layout.font, this);
        const qreal ratio = devicePixelRatioF();
        layout.baseline = std::ceil((CaptionMargin - tight.top()) * ratio) / ratio;
        layout.ink = tight.translated(CaptionLeft, layout.baseline);
        const int room = roomBelowCaption(CaptionLeft - CaptionGap, CaptionLeft + layout.advance);
        if (layout.ink.bottom() + CaptionMargin <= room || layout.font.pointSizeF() <= SmallestCaptionPoints)
            return layout;
        layout.font.setPointSizeF(qMax(SmallestCaptionPoints, layout.font.pointSizeF() - 0.5));
    }
}

QFont Frame::captionFont() const
{
    return captionLayout().font;
}

QRectF Frame::captionInk() const
{
    return captionLayout().ink;
}

void Frame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const CaptionLayout caption = captionLayout();
    // The border runs through the middle of the caption's strokes.
    const int lineY = qRound(caption.ink.center().y());
    const QRect box = rect().adjusted(0, lineY, -2, -2);

    // A gap in the top line for the caption.
    const bool titled = !title().isEmpty();
    const int gapLeft = int(CaptionLeft - CaptionGap);
    const int gapRight = titled ? qCeil(CaptionLeft + caption.advance) : gapLeft;

    // Etched: a dark line with a light one beside it.
    const QColor dark = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    for (const auto &[pen, offset] : {std::pair{dark, 0}, std::pair{light, 1}}) {
        const QRect r = box.translated(offset, offset);
        painter.setPen(pen);
        painter.drawLine(r.left(), r.top(), r.left() + gapLeft, r.top());
        painter.drawLine(qMin(r.left() + gapRight, r.right()), r.top(), r.right(), r.top());
        painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    }

    if (!titled)
        return;
    painter.setFont(caption.font);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QPointF(CaptionLeft, caption.baseline), title());
}

EditableCombo::EditableCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would silently extend what the user types ("COM" -> "COM1").
    setCompleter(nullptr);
    // QComboBox selects the entry that matches the typed text when editing finishes (Enter, focus
    // loss); here only the list chooses, so that connection goes.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &EditableCombo::onTextEdited);
}

void EditableCombo::showPopup()
{
    if (m_beforePopup)
        m_beforePopup();
    QComboBox::showPopup();
}

void EditableCombo::onTextEdited(const QString &text)
{
    if (currentIndex() == -1)
        return;
    // Leaving the entry empties the edit text; put the user's text and cursor back.
    const int cursor = lineEdit()->cursorPosition();
    setCurrentIndex(-1);
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

EqualTabBar::EqualTabBar(int rowWidth, int tabHeight, QWidget *parent)
    : QTabBar(parent), m_rowWidth(rowWidth), m_tabHeight(tabHeight)
{
    setExpanding(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setDrawBase(true);
}

QSize EqualTabBar::tabSizeHint(int index) const
{
    const int n = count();
    if (n <= 0)
        return QTabBar::tabSizeHint(index);
    // Spread the remainder so the tabs fill the row to the last pixel.
    const int width = (index + 1) * m_rowWidth / n - index * m_rowWidth / n;
    return QSize(width, m_tabHeight);
}

QSize EqualTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void EqualTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    // The chosen tab last: it overlaps its neighbours.
    for (int i = 0; i < count(); ++i) {
        if (i != currentIndex())
            drawTab(painter, i);
    }
    if (currentIndex() >= 0)
        drawTab(painter, currentIndex());
}

void EqualTabBar::drawTab(QStylePainter &painter, int index) const
{
    QStyleOptionTab option;
    initStyleOption(&option, index);
    painter.drawControl(QStyle::CE_TabBarTabShape, option);

    const bool chosen = index == currentIndex();
    const int shift = chosen ? 0 : style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, &option, this);
    const QRect textRect = option.rect.translated(0, shift);
    painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
                         option.state & QStyle::State_Enabled, option.text, QPalette::WindowText);

    if (chosen && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = textRect.adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

TabControl::TabControl(const QRect &geometry, int tabHeight, QWidget *parent) : QTabWidget(parent)
{
    setTabBar(new EqualTabBar(geometry.width(), tabHeight, this));
    setGeometry(geometry);
}

QPoint TabControl::pageOrigin() const
{
    // The same rectangle QTabWidget gives its pages once shown; computed here so that pages can be
    // filled before the window appears.
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).topLeft();
}
