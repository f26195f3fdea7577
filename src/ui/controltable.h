// The main window's controls as data: one table for the window and one per tab page, each row a control's
// name, kind, rectangle in twips, initial text and font. MainWindow builds its widgets from these rows.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

namespace ui {

// 1440 twips to the inch at 96 dots per inch.
constexpr int TwipsPerPixel = 15;
// The height of one row of tabs of the tab control, in twips.
constexpr int TabStripTwips = 400;

inline int twipsToPixels(int twips)
{
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}
inline QRect twipsToPixels(const QRect &twips)
{
    return QRect(twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
                 twipsToPixels(twips.height()));
}

enum class Kind {
    Label,      // QLabel
    Frame,      // QGroupBox; holds the rows that name it as their frame
    Button,     // QPushButton
    TextBox,    // QLineEdit
    PortBox,    // EditableCombo: the port names
    ChannelBox, // EditableCombo: "T1" .. "SRH", index -1 until one is chosen from the list
    Monitor,    // QPlainTextEdit, multi-line with a vertical scroll bar
    Indicator,  // Indicator, a filled circle
    TabControl, // TabControl, its pages in tabPages()
};

enum Flag : unsigned {
    NoFlags = 0,
    Centred = 1u << 0, // text centred
    Hidden = 1u << 1,  // never shown
    Bold = 1u << 2,
    Kai = 1u << 3,    // "楷体_GB2312" instead of "宋体"
    Banner = 1u << 4, // filled with the active-border grey behind the text
};

struct ControlSpec
{
    const char *name; // the objectName
    Kind kind;
    const char *frame; // objectName of the frame it sits in (rectangle relative to it), or nullptr
    QRect twips;       // left, top, width, height; relative to the window, the frame, or the tab control
                       // (tab strip included) for controls of a page
    const char *text;  // caption or initial text (UTF-8); Chinese captions are the translation sources
    double points;     // font size; 0 when the control has no font of its own
    unsigned flags;
};

struct PageSpec
{
    const char *caption;
    std::vector<ControlSpec> controls;
};

// The translation contexts of the tables' texts: the window's own controls and the pages' controls
// (where "打开" and "关闭" switch a register on and off rather than open and close the port).
inline constexpr char WindowContext[] = "WindowControls";
inline constexpr char PageContext[] = "ControlTable";

// The controls placed on the window itself, in creation order (a frame before what it surrounds).
const std::vector<ControlSpec> &windowControls();
// The six pages of the tab control SSTab1, in tab order.
const std::vector<PageSpec> &tabPages();

} // namespace ui
