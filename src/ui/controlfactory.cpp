// The widget factory of the main window: one widget per control-table row, placed in twips converted to
// pixels, with the device tool's fonts.
#include "controlfactory.h"

#include "controls.h"
#include "controltable.h"
#include "link/portname.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace ui {

namespace {

// Sizes for controls that have no font of their own: small enough that captions fit their boxes.
constexpr double DefaultPoints = 10.5;
constexpr double LabelPoints = 9;

// Room for text inside a line edit: its frame and QLineEdit's fixed inner margin of 2 on each side, and
// a pixel for the cursor.
int textRoom(const QLineEdit *box)
{
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    return box->contentsRect().width() - 2 * frame - 2 * 2 - 1;
}

// The widest text the clock command puts into shijian: every digit the widest one of the font.
QString widestClockText(const QFontMetrics &metrics)
{
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d) {
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
            widest = QChar(d);
    }
    QString text = QStringLiteral("0000年00月00日00时00分00秒"); // untranslated: measured, never shown
    for (QChar &c : text) {
        if (c == u'0')
            c = widest;
    }
    return text;
}

// Steps control's font down by step points, not below 6, until width(font) is no more than room: a
// control keeps its fixed place, and its text shows whole. A text that fits keeps its font.
template <typename Width> void shrinkToFit(QWidget *control, qreal room, double step, Width width)
{
    QFont font = control->font();
    while (font.pointSizeF() > 6 && width(font) > room)
        font.setPointSizeF(font.pointSizeF() - step);
    if (font != control->font())
        control->setFont(font);
}

// 宋体 has half-width digits; a fallback with wider ones would scroll the clock text out of view at the
// box's 15.75 pt, so the font steps down just as far as it must.
void fitClockText(QLineEdit *box)
{
    shrinkToFit(box, textRoom(box), 0.75, [](const QFont &font) {
        return QFontMetrics(font).horizontalAdvance(widestClockText(QFontMetrics(font)));
    });
}

// A push button's caption wider than its style leaves inside it (a translation, or a system that draws
// the font wider) shows whole in a smaller font.
void fitCaptions(QWidget *client)
{
    const QList<QPushButton *> buttons = client->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // A pixel clear of the bevel on each side.
        const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() - 2;
        shrinkToFit(button, room, 0.5,
                    [button](const QFont &font) { return QFontMetricsF(font).horizontalAdvance(button->text()); });
    }
}

// Captions whose English is a short form: the tooltip gives the long one. Chinese has no tooltip, as
// the translation of these (context TipContext) is the Chinese caption itself.
constexpr char TipContext[] = "ControlTips";
[[maybe_unused]] constexpr const char *TippedCaptions[] = {
    QT_TRANSLATE_NOOP("ControlTips", "设置为当前时间"),
    QT_TRANSLATE_NOOP("ControlTips", "域名设置"),
    QT_TRANSLATE_NOOP("ControlTips", "温度报警使能设置"),
    QT_TRANSLATE_NOOP("ControlTips", "动作值设置"),
    QT_TRANSLATE_NOOP("ControlTips", "回差值"),
    QT_TRANSLATE_NOOP("ControlTips", "上下限设置"),
    QT_TRANSLATE_NOOP("ControlTips", "上限设置"),
    QT_TRANSLATE_NOOP("ControlTips", "下限设置"),
    QT_TRANSLATE_NOOP("ControlTips", "RYH继电器动作测试"),
    QT_TRANSLATE_NOOP("ControlTips", "RYL继电器动作测试"),
    QT_TRANSLATE_NOOP("ControlTips", "FLASH保存使能设置"),
    QT_TRANSLATE_NOOP("ControlTips", "当前保存数据个数"),
    QT_TRANSLATE_NOOP("ControlTips", "温度值校正（-12.7--+12.7）"),
    QT_TRANSLATE_NOOP("ControlTips", "连接方式设置"),
    QT_TRANSLATE_NOOP("ControlTips", "域名"),
    QT_TRANSLATE_NOOP("ControlTips", "通迅口"),
    QT_TRANSLATE_NOOP("ControlTips", "声光"),
};

// The property that keeps a control's untranslated caption.
constexpr char SourceTextProperty[] = "sourceText";

QWidget *createWidget(const ControlSpec &ctl, const char *context, QWidget *parent, const QRect &pixels)
{
    const QString text = QCoreApplication::translate(context, ctl.text);
    const Qt::Alignment align = (ctl.flags & Centred) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    switch (ctl.kind) {
    case Kind::Label: {
        auto *label = new QLabel(text, parent);
        label->setAlignment(align);
        if (ctl.flags & Banner) {
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, QColor(180, 180, 180));
            label->setPalette(palette);
        }
        return label;
    }
    case Kind::Frame:
        return new Frame(text, parent);
    case Kind::Button:
        return new QPushButton(text, parent);
    case Kind::TextBox: {
        auto *box = new QLineEdit(text, parent);
        box->setAlignment(align);
        box->setCursorPosition(0);
        return box;
    }
    case Kind::PortBox: {
        auto *box = new EditableCombo(parent);
        box->addItems(comPortNames());
        box->setCurrentIndex(box->findText(text));
        return box;
    }
    case Kind::ChannelBox: {
        auto *box = new EditableCombo(parent);
        box->addItems(channelNames());
        box->setCurrentIndex(-1);
        box->setEditText(text);
        return box;
    }
    case Kind::Monitor: {
        auto *monitor = new QPlainTextEdit(parent);
        monitor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        monitor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        monitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return monitor;
    }
    case Kind::Indicator:
        return new Indicator(parent);
    case Kind::TabControl:
        return new TabControl(pixels, twipsToPixels(TabStripTwips), parent);
    }
    return nullptr;
}

QWidget *createControl(ControlMap &controls, const ControlSpec &ctl, const char *context, QWidget *parent,
                       const QRect &pixels)
{
    QWidget *widget = createWidget(ctl, context, parent, pixels);
    widget->setObjectName(QString::fromUtf8(ctl.name));
    if (ctl.kind == Kind::Button || ctl.kind == Kind::Frame || ctl.kind == Kind::Label) {
        const QString source = QString::fromUtf8(ctl.text);
        widget->setProperty(SourceTextProperty, source);
        if (const QString tip = QCoreApplication::translate(TipContext, ctl.text); tip != source)
            widget->setToolTip(tip);
    }
    if (ctl.kind != Kind::TabControl)
        widget->setGeometry(pixels);
    if (ctl.kind != Kind::Indicator) {
        const double points = ctl.points > 0            ? ctl.points
                              : ctl.kind == Kind::Label ? LabelPoints
                                                        : DefaultPoints;
        widget->setFont(windowFont((ctl.flags & Kai) ? KaiTi : SongTi, points, ctl.flags & Bold));
    }
    if (auto *monitor = qobject_cast<QPlainTextEdit *>(widget)) {
        // Tab stops as a Windows edit box sets them, every eight average characters, so the hex
        // columns of the monitor stay narrow and a request fits on one line above its reply. The
        // average is a Latin character's: a CJK face's own average counts its wide glyphs and would
        // double the columns.
        monitor->setTabStopDistance(8 * monitor->fontMetrics().horizontalAdvance(QLatin1Char('x')));
    }
    if (ctl.flags & Hidden)
        widget->hide();
    controls.insert(widget);
    return widget;
}

} // namespace

void ControlMap::insert(QWidget *widget)
{
    m_widgets.insert(widget->objectName(), widget);
}

QWidget *ControlMap::widget(const QString &name) const
{
    QWidget *widget = m_widgets.value(name);
    if (!widget)
        qFatal("main window: no control named %s", qPrintable(name));
    return widget;
}

void ControlMap::wrongType(const QString &name)
{
    qFatal("main window: control %s is not of the asked type", qPrintable(name));
}

ControlMap buildControls(QWidget *client)
{
    ControlMap controls;
    TabControl *tabs = nullptr;
    for (const ControlSpec &ctl : windowControls()) {
        QWidget *parent = ctl.frame ? controls.widget(QString::fromUtf8(ctl.frame)) : client;
        QWidget *widget = createControl(controls, ctl, WindowContext, parent, twipsToPixels(ctl.twips));
        if (ctl.kind == Kind::TabControl)
            tabs = static_cast<TabControl *>(widget);
    }
    if (!tabs)
        return controls; // no tab control in the table: no pages to fill

    for (const PageSpec &pageSpec : tabPages()) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("page%1").arg(tabs->count()));
        tabs->addTab(page, QCoreApplication::translate(PageContext, pageSpec.caption));
        if (const QString tip = QCoreApplication::translate(TipContext, pageSpec.caption);
            tip != QString::fromUtf8(pageSpec.caption))
            tabs->setTabToolTip(tabs->count() - 1, tip);
    }
    const QPoint origin = tabs->pageOrigin();
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        for (const ControlSpec &ctl : tabPages()[i].controls) {
            const QRect pixels = twipsToPixels(ctl.twips);
            if (ctl.frame)
                createControl(controls, ctl, PageContext, controls.widget(QString::fromUtf8(ctl.frame)),
                              pixels);
            else
                createControl(controls, ctl, PageContext, page, pixels.translated(-origin));
        }
    }
    tabs->setCurrentIndex(0);
    fitClockText(controls.get<QLineEdit>(QStringLiteral("shijian")));
    fitCaptions(client);
    return controls;
}

QString sourceText(const QWidget *control)
{
    const QVariant source = control->property(SourceTextProperty);
    if (source.isValid())
        return source.toString();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (const auto *frame = qobject_cast<const QGroupBox *>(control))
        return frame->title();
    return {};
}

void setComboText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
}

} // namespace ui
