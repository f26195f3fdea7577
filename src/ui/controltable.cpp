// The main window's control tables. Rectangles are in twips as the device documentation gives them;
// the recurring frames (switch, limit, relay test) are built by small helpers so their inner layout is
// written once.
#include "controltable.h"

#include <QCoreApplication>

#include <initializer_list>

namespace ui {

namespace {

// Concatenates the parts in the order given, with each part's rows kept in their own order, so a
// helper's frame row still comes before the rows that name it. An empty part adds nothing. The
// page builders below rely on this to mix helper output with rows written inline.
std::vector<ControlSpec> join(std::initializer_list<std::vector<ControlSpec>> parts)
{
    std::vector<ControlSpec> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The point size of every frame caption on the pages, and of the buttons and boxes inside the
// limit frames. Rows with 0 take no font of their own.
constexpr double FrameFont = 10.5;

// Three buttons that write 1, write 0 and read one on/off register.
std::vector<ControlSpec> switchFrame(const char *frame, int left, int top, const char *caption,
                                     const char *on, const char *off, const char *read,
                                     const char *onText = QT_TRANSLATE_NOOP("ControlTable", "打开"),
                                     const char *offText = QT_TRANSLATE_NOOP("ControlTable", "关闭"))
{
    // The frame row comes first, as the tables require, and the buttons' rectangles count from the
    // frame's corner. Three buttons 855 twips wide at 120, 1080 and 2040 leave gaps of 105 and end
    // at 2895. That leaves the same 120-twip margin to the frame's width of 3015. The default
    // captions can be replaced, as the network page does for its connection frame.
    return {
        {frame, Kind::Frame, nullptr, {left, top, 3015, 855}, caption, FrameFont, NoFlags},
        {on, Kind::Button, frame, {120, 360, 855, 375}, onText, 0, NoFlags},
        {off, Kind::Button, frame, {1080, 360, 855, 375}, offText, 0, NoFlags},
        {read,
         Kind::Button,
         frame,
         {2040, 360, 855, 375},
         QT_TRANSLATE_NOOP("ControlTable", "读取"),
         0,
         NoFlags},
    };
}

// An upper and a lower value of a channel, each with its write button, its box and its read button.
std::vector<ControlSpec> limitFrame(const char *frame, int left, int top, const char *caption,
                                    const char *upperWrite, const char *upperBox, const char *upperRead,
                                    const char *lowerWrite, const char *lowerBox, const char *lowerRead)
{
    // Two rows of three controls sit at tops 360 and 840 inside a 3495 by 1455 frame. The read
    // buttons end at 2400 + 975 = 3375, again 120 short of the right edge. The boxes are 405 tall
    // against the buttons' 375. Their starting values, 100 and 20, are plain numbers and so are
    // not marked for translation.
    return {
        {frame, Kind::Frame, nullptr, {left, top, 3495, 1455}, caption, FrameFont, NoFlags},
        {upperWrite,
         Kind::Button,
         frame,
         {120, 360, 1095, 375},
         QT_TRANSLATE_NOOP("ControlTable", "上限设置"),
         FrameFont,
         NoFlags},
        {upperBox, Kind::TextBox, frame, {1320, 360, 975, 405}, "100", FrameFont, Centred},
        {upperRead,
         Kind::Button,
         frame,
         {2400, 360, 975, 375},
         QT_TRANSLATE_NOOP("ControlTable", "读取"),
         FrameFont,
         NoFlags},
        {lowerWrite,
         Kind::Button,
         frame,
         {120, 840, 1095, 375},
         QT_TRANSLATE_NOOP("ControlTable", "下限设置"),
         FrameFont,
         NoFlags},
        {lowerBox, Kind::TextBox, frame, {1320, 840, 975, 405}, "20", FrameFont, Centred},
        {lowerRead,
         Kind::Button,
         frame,
         {2400, 840, 975, 375},
         QT_TRANSLATE_NOOP("ControlTable", "读取"),
         FrameFont,
         NoFlags},
    };
}

// Switches a relay output on and off for a test; the device has no read for it.
std::vector<ControlSpec> relayTestFrame(const char *frame, int left, int top, const char *caption,
                                        const char *on, const char *off)
{
    // The same 3015 by 855 outline as a switch frame, so the two kinds line up when stacked, but
    // with two wider buttons: the second ends at 1560 + 1095 = 2655.
    return {
        {frame, Kind::Frame, nullptr, {left, top, 3015, 855}, caption, FrameFont, NoFlags},
        {on,
         Kind::Button,
         frame,
         {120, 360, 1095, 375},
         QT_TRANSLATE_NOOP("ControlTable", "打开"),
         0,
         NoFlags},
        {off,
         Kind::Button,
         frame,
         {1560, 360, 1095, 375},
         QT_TRANSLATE_NOOP("ControlTable", "关闭"),
         0,
         NoFlags},
    };
}

// A 375-twip square, 25 pixels at 15 twips to the pixel, with no frame, no text and no font. Its
// position counts from the tab control's corner, like the other page rows.
ControlSpec indicator(const char *name, int left, int top)
{
    return {name, Kind::Indicator, nullptr, {left, top, 375, 375}, "", 0, NoFlags};
}

// The label and the channel box are given separate corners because each page places them
// differently, and neither sits in a frame. The box's starting text is only a prompt, so its index
// stays -1 until a channel is picked from the list.
std::vector<ControlSpec> channelChoice(const char *label, const char *box, int labelLeft, int labelTop,
                                       int boxLeft, int boxTop)
{
    return {
        {label,
         Kind::Label,
         nullptr,
         {labelLeft, labelTop, 1575, 255},
         QT_TRANSLATE_NOOP("ControlTable", "请选择通道"),
         0,
         NoFlags},
        {box,
         Kind::ChannelBox,
         nullptr,
         {boxLeft, boxTop, 1815, 405},
         QT_TRANSLATE_NOOP("ControlTable", "请选择"),
         0,
         NoFlags},
    };
}

// The network page was laid out 8400 twips to the right, past the tab control's right edge, where its
// controls were clipped away and could not be reached. They keep their order and sizes, moved into view.
constexpr int NetworkPageShift = 8400;

// Takes the rows by value and returns the moved copy. Only rows without a frame move: a framed row
// counts from its frame's corner, which moves with the frame, so shifting it as well would move it
// twice. For example, Frame3 goes from 8760 to 360 while Command9 stays at 120 inside it.
std::vector<ControlSpec> shiftedLeft(std::vector<ControlSpec> rows, int twips)
{
    for (auto &row : rows) {
        if (!row.frame)
            row.twips.translate(-twips, 0);
    }
    return rows;
}

// Command46 and Command47 name no frame although they lie inside Frame32's rectangle (360 to 6735
// across, 1440 to 2415 down). They are placed over the frame in page coordinates rather than
// inside it, and the frame's caption sizing takes such overlying controls into account.
std::vector<ControlSpec> basicPage()
{
    return {
        {"tiamset",
         Kind::Button,
         nullptr,
         {240, 570, 2175, 495},
         QT_TRANSLATE_NOOP("ControlTable", "设置为当前时间"),
         0,
         NoFlags},
        {"shijian", Kind::TextBox, nullptr, {2520, 570, 4215, 555}, "www.example.com", 15.75, Centred},
        {"Frame32",
         Kind::Frame,
         nullptr,
         {360, 1440, 6375, 975},
         QT_TRANSLATE_NOOP("ControlTable", "通信地址设置"),
         FrameFont,
         NoFlags},
        {"Command46",
         Kind::Button,
         nullptr,
         {480, 1680, 2055, 495},
         QT_TRANSLATE_NOOP("ControlTable", "读取通信地址"),
         FrameFont,
         NoFlags},
        {"addrbok", Kind::TextBox, nullptr, {2880, 1680, 1215, 525}, "1", 20.25, Centred},
        {"Command47",
         Kind::Button,
         nullptr,
         {4440, 1680, 2175, 495},
         QT_TRANSLATE_NOOP("ControlTable", "设置通信地址"),
         FrameFont,
         NoFlags},
    };
}

// The rows are written at their laid-out positions and moved by NetworkPageShift in one pass, so
// Command12 lands at 8760 - 8400 = 360 and wwwText at 480. The connection frame replaces the
// default on and off captions with its own two.
std::vector<ControlSpec> networkPage()
{
    return shiftedLeft(
        join({
            {
                {"Command12",
                 Kind::Button,
                 nullptr,
                 {8760, 2160, 2175, 495},
                 QT_TRANSLATE_NOOP("ControlTable", "域名设置"),
                 0,
                 NoFlags},
                {"wwwText",
                 Kind::TextBox,
                 nullptr,
                 {8880, 2760, 4215, 495},
                 "\"example.com\",6023",
                 15.75,
                 Centred},
                {"wwwread",
                 Kind::TextBox,
                 nullptr,
                 {8760, 3360, 4215, 495},
                 QT_TRANSLATE_NOOP("ControlTable", "域名格式一定要注意"),
                 15.75,
                 Centred},
                {"Command11",
                 Kind::Button,
                 nullptr,
                 {9000, 3960, 2175, 495},
                 QT_TRANSLATE_NOOP("ControlTable", "读取域名"),
                 12,
                 NoFlags},
            },
            switchFrame("Frame3", 8760, 5160, QT_TRANSLATE_NOOP("ControlTable", "连接方式设置"), "Command9",
                        "Command10", "Command4", QT_TRANSLATE_NOOP("ControlTable", "域名"), "IP"),
            {indicator("Shape3", 10680, 6120)},
            switchFrame("Frame2", 8760, 6600, QT_TRANSLATE_NOOP("ControlTable", "重连设置"), "Command1",
                        "Command2", "Command3"),
            {indicator("Shape2", 11760, 6840)},
        }),
        NetworkPageShift);
}

// Shape_relay_t sits at 3480, 105 twips right of Frame27's edge at 360 + 3015 = 3375. Its top of
// 1800 is the frame's top 1440 plus the buttons' offset of 360, so it lines up with the buttons.
// The limit frames stack with a 105-twip gap: Frame6 ends at 2400 + 1455 = 3855 and Frame11 starts
// at 3960.
std::vector<ControlSpec> relayPage()
{
    return join({
        channelChoice("Label1", "RYCH", 480, 600, 360, 960),
        switchFrame("Frame27", 360, 1440, QT_TRANSLATE_NOOP("ControlTable", "温度报警使能设置"), "Command92",
                    "Command91", "Command93"),
        {indicator("Shape_relay_t", 3480, 1800)},
        limitFrame("Frame6", 360, 2400, QT_TRANSLATE_NOOP("ControlTable", "动作值设置"), "Command26",
                   "relayth", "Command27", "Command28", "relaytl", "Command29"),
        limitFrame("Frame11", 360, 3960, QT_TRANSLATE_NOOP("ControlTable", "回差值"), "Command34", "T_H_HC",
                   "Command33", "Command31", "T_L_HC", "Command30"),
        relayTestFrame("Frame29", 4200, 3000, QT_TRANSLATE_NOOP("ControlTable", "RYH继电器动作测试"),
                       "Command97", "Command86"),
        relayTestFrame("Frame24", 4200, 4560, QT_TRANSLATE_NOOP("ControlTable", "RYL继电器动作测试"),
                       "Command84", "Command85"),
    });
}

// Frame17 and Frame15 are written inline because their inner layouts match none of the helpers:
// one has a box between two buttons, the other a wide box with one read button. Their children
// name the frame, so their corners count from it. rc_en lines up with Frame13's buttons at 600 +
// 360 = 960.
std::vector<ControlSpec> storagePage()
{
    return join({
        switchFrame("Frame13", 360, 600, QT_TRANSLATE_NOOP("ControlTable", "FLASH保存使能设置"), "Command37",
                    "Command38", "Command36"),
        {
            indicator("rc_en", 3600, 960),
            {"Frame17",
             Kind::Frame,
             nullptr,
             {360, 1560, 3855, 855},
             QT_TRANSLATE_NOOP("ControlTable", "保存数据间隔(S)"),
             FrameFont,
             NoFlags},
            {"Command64",
             Kind::Button,
             "Frame17",
             {120, 360, 855, 375},
             QT_TRANSLATE_NOOP("ControlTable", "设置"),
             0,
             NoFlags},
            {"baocuntime", Kind::TextBox, "Frame17", {1080, 360, 1695, 405}, "1", 0, Centred},
            {"Command65",
             Kind::Button,
             "Frame17",
             {2880, 360, 855, 375},
             QT_TRANSLATE_NOOP("ControlTable", "读取"),
             0,
             NoFlags},
            {"Frame15",
             Kind::Frame,
             nullptr,
             {360, 2520, 3855, 855},
             QT_TRANSLATE_NOOP("ControlTable", "当前保存数据个数"),
             FrameFont,
             NoFlags},
            {"listnum", Kind::TextBox, "Frame15", {120, 360, 2655, 405}, "1", 0, Centred},
            {"Command39",
             Kind::Button,
             "Frame15",
             {2880, 360, 855, 375},
             QT_TRANSLATE_NOOP("ControlTable", "读取"),
             0,
             NoFlags},
        },
    });
}

// Only the update-interval frame is marked Hidden. Its button and box are children of that frame,
// so they are not shown either, though they keep their names. Unlike most value boxes, tadjust and
// gxsd are not centred.
std::vector<ControlSpec> sensorPage()
{
    return join({
        channelChoice("Label2", "adjustCH", 1440, 720, 1320, 1080),
        {
            {"Frame18",
             Kind::Frame,
             nullptr,
             {240, 1680, 3855, 855},
             QT_TRANSLATE_NOOP("ControlTable", "温度值校正（-12.7--+12.7）"),
             FrameFont,
             NoFlags},
            {"Command66",
             Kind::Button,
             "Frame18",
             {120, 360, 735, 375},
             QT_TRANSLATE_NOOP("ControlTable", "设置"),
             0,
             NoFlags},
            {"tadjust", Kind::TextBox, "Frame18", {960, 360, 1815, 405}, "10", FrameFont, NoFlags},
            {"Command67",
             Kind::Button,
             "Frame18",
             {3000, 360, 735, 375},
             QT_TRANSLATE_NOOP("ControlTable", "读取"),
             0,
             NoFlags},
            // The measurement update interval is not offered to the user; its commands stay wired.
            {"Frame9",
             Kind::Frame,
             nullptr,
             {240, 2640, 3855, 855},
             QT_TRANSLATE_NOOP("ControlTable", "测量更新速度（S）"),
             FrameFont,
             Hidden},
            {"Command18",
             Kind::Button,
             "Frame9",
             {120, 360, 735, 375},
             QT_TRANSLATE_NOOP("ControlTable", "设置"),
             0,
             NoFlags},
            {"gxsd", Kind::TextBox, "Frame9", {960, 360, 1815, 405}, "10", FrameFont, NoFlags},
            {"Command19",
             Kind::Button,
             "Frame9",
             {3000, 360, 735, 375},
             QT_TRANSLATE_NOOP("ControlTable", "读取"),
             0,
             NoFlags},
        },
    });
}

// Built from the same helpers as the relay page's upper half, with a hidden group added after the
// limits. That group's children again rely on their frame being hidden.
std::vector<ControlSpec> alarmPage()
{
    return join({
        channelChoice("Label3", "slch", 960, 600, 840, 960),
        switchFrame("Frame22", 240, 1560, QT_TRANSLATE_NOOP("ControlTable", "温度报警使能设置"), "Command79",
                    "Command80", "Command78"),
        {indicator("slten", 3360, 1800)},
        limitFrame("Frame20", 240, 2520, QT_TRANSLATE_NOOP("ControlTable", "上下限设置"), "Command73", "slth",
                   "Command72", "Command71", "sltl", "Command70"),
        {
            // The backlight time is not offered to the user either.
            {"Frame8",
             Kind::Frame,
             nullptr,
             {240, 6480, 3495, 975},
             QT_TRANSLATE_NOOP("ControlTable", "背光时间（秒）（0为常亮）"),
             FrameFont,
             Hidden},
            {"Command16",
             Kind::Button,
             "Frame8",
             {120, 360, 735, 375},
             QT_TRANSLATE_NOOP("ControlTable", "设置"),
             0,
             NoFlags},
            {"bgsj", Kind::TextBox, "Frame8", {960, 360, 1455, 405}, "10", FrameFont, NoFlags},
            {"Command17",
             Kind::Button,
             "Frame8",
             {2520, 360, 735, 375},
             QT_TRANSLATE_NOOP("ControlTable", "读取"),
             0,
             NoFlags},
        },
    });
}

} // namespace

// The table is built on the first call and kept for the rest of the program, so the returned
// reference stays valid. ComboPort and the two port buttons name no frame although they lie within
// Frame1's rectangle, so they are placed over it in window coordinates. Text2 names Frame33 and so
// follows it in the list. SSTab1's 7335 by 7695 twips come to 489 by 513 pixels, since (7335 + 7)
// / 15 rounds down to 489.
const std::vector<ControlSpec> &windowControls()
{
    static const std::vector<ControlSpec> controls = {
        {"Label5",
         Kind::Label,
         nullptr,
         {2640, 120, 4815, 615},
         QT_TRANSLATE_NOOP("WindowControls", "QM27系列设置系统"),
         27.75,
         Centred | Bold | Kai | Banner},
        {"Frame1",
         Kind::Frame,
         nullptr,
         {120, 840, 1455, 1095},
         QT_TRANSLATE_NOOP("WindowControls", "通迅口"),
         9,
         NoFlags},
        {"ComboPort", Kind::PortBox, nullptr, {240, 1080, 1215, 300}, "COM1", 9, NoFlags},
        {"cmdClosePort",
         Kind::Button,
         nullptr,
         {240, 1440, 555, 345},
         QT_TRANSLATE_NOOP("WindowControls", "关闭"),
         9,
         NoFlags},
        {"cmdOpenPort",
         Kind::Button,
         nullptr,
         {840, 1440, 585, 345},
         QT_TRANSLATE_NOOP("WindowControls", "打开"),
         9,
         NoFlags},
        {"Frame33",
         Kind::Frame,
         nullptr,
         {120, 2160, 1455, 975},
         QT_TRANSLATE_NOOP("WindowControls", "设备地址"),
         9,
         NoFlags},
        {"Text2", Kind::TextBox, "Frame33", {120, 360, 1215, 405}, "0", 0, Centred},
        {"SSTab1", Kind::TabControl, nullptr, {1680, 840, 7335, 7695}, "", 10.5, NoFlags},
        {"txtMonitor", Kind::Monitor, nullptr, {480, 9480, 8715, 975}, "", 9, NoFlags},
        // The settings file composes its text itself; the box is kept for its name.
        {"Text1", Kind::TextBox, nullptr, {480, 7320, 975, 735}, "Text1", 0, Hidden},
    };
    return controls;
}

// Each page builder runs once, on the first call, and this order is the tab order. The six entries
// match the six tabs that share the tab control's width.
const std::vector<PageSpec> &tabPages()
{
    static const std::vector<PageSpec> pages = {
        {QT_TRANSLATE_NOOP("ControlTable", "基本"), basicPage()},
        {QT_TRANSLATE_NOOP("ControlTable", "Tab 1"), networkPage()},
        {QT_TRANSLATE_NOOP("ControlTable", "继电器设置"), relayPage()},
        {QT_TRANSLATE_NOOP("ControlTable", "存储"), storagePage()},
        {QT_TRANSLATE_NOOP("ControlTable", "传感器"), sensorPage()},
        {QT_TRANSLATE_NOOP("ControlTable", "声光"), alarmPage()},
    };
    return pages;
}

} // namespace ui
