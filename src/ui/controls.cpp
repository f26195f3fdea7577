// The indicator circle, the list-only editable combo box and the equal-width tab control.
#include "controls.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

QFont ui::windowFont(const QString &family, double points, bool bold)
{
    static const bool substituted = [] {
        if (QFont::substitutes(SongTi).isEmpty())
            QFont::insertSubstitutions(SongTi,
                                       {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("SimSun")});
        if (QFont::substitutes(KaiTi).isEmpty())
            QFont::insertSubstitutions(KaiTi, {QStringLiteral("AR PL UKai CN"), QStringLiteral("KaiTi")});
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

void Frame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;
    const QRect box = rect().adjusted(0, lineY, -2, -2);

    // A gap in the top line for the caption.
    const QString caption = title();
    const int gapLeft = 6;
    const int gapRight = caption.isEmpty() ? gapLeft : gapLeft + metrics.horizontalAdvance(caption) + 4;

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

    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QRect(gapLeft + 2, 0, gapRight - gapLeft, metrics.height()), Qt::AlignCenter, caption);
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
