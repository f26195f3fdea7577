// The main window's own kinds of control: the indicator circle, a combo box whose index comes from its
// list alone, and a tab control whose six tabs share its width in one row.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <functional>

namespace ui {
// A font asked for by its Windows name, "宋体" or "楷体_GB2312"; on Linux the nearest installed font
// stands in for it.
QFont windowFont(const QString &family, double points, bool bold = false);
inline const QString SongTi = QStringLiteral("宋体");        // untranslated: a font family name
inline const QString KaiTi = QStringLiteral("楷体_GB2312"); // untranslated: a font family name
} // namespace ui

// A filled circle whose colour shows an on/off register: red for 1, black for 0, dark grey until read.
class Indicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr QColor StartColour = QColor(64, 64, 64);

    explicit Indicator(QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour = StartColour;
};

// A frame drawn the way the device tool's users know it: the border runs through the middle of the
// caption, so controls placed close under the caption sit inside the border, not across it. The caption's
// strokes start a pixel below the frame's top; where the face standing in for 宋体 is taller than the
// room above the first control under the caption (a child, or a control on top of the frame), the
// caption steps down in size until it is whole.
class Frame : public QGroupBox
{
    Q_OBJECT
public:
    explicit Frame(const QString &title, QWidget *parent = nullptr);

    // The caption's font and the rectangle its strokes cover, in the frame's coordinates.
    QFont captionFont() const;
    QRectF captionInk() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct CaptionLayout
    {
        QFont font;
        QRectF ink;     // the strokes
        qreal baseline; // where the text is drawn
        qreal left;     // where the text starts
        qreal advance;  // its width as laid out
    };
    CaptionLayout captionLayout() const;
    // The top of the highest visible control that covers the caption's band, or the frame's height.
    int roomBelowCaption(qreal left, qreal right) const;
};

// An editable combo box whose current index changes only when an entry is chosen from the list (or
// stepped to with the arrow keys): text typed by hand keeps the index at -1 even when it spells an
// entry, since a channel typed as "t1" is not a channel the user picked. The typed text stays as typed.
class EditableCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit EditableCombo(QWidget *parent = nullptr);

    // Runs just before the list opens, e.g. to read the system's serial ports again.
    void setBeforePopup(std::function<void()> hook) { m_beforePopup = std::move(hook); }
    void showPopup() override;

private:
    void onTextEdited(const QString &text);

    std::function<void()> m_beforePopup;
};

// Tabs of equal width side by side across the whole tab control, all of one height.
class EqualTabBar : public QTabBar
{
    Q_OBJECT
public:
    EqualTabBar(int rowWidth, int tabHeight, QWidget *parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    // The style's tab padding would clip a five-character caption in a sixth of the row; the caption is
    // centred over the whole tab instead.
    void paintEvent(QPaintEvent *event) override;

private:
    void drawTab(class QStylePainter &painter, int index) const;

    int m_rowWidth;
    int m_tabHeight;
};

class TabControl : public QTabWidget
{
    Q_OBJECT
public:
    // The tab control is laid out once, at its final size; geometry is in pixels.
    TabControl(const QRect &geometry, int tabHeight, QWidget *parent = nullptr);

    // Where a page's top-left corner sits inside the tab control. The window's measures for a page's
    // controls count from the tab control's corner, tab strip included; subtract this to place them.
    QPoint pageOrigin() const;
};
