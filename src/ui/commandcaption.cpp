// Captions of buttons as the status line shows them: the frame's title, the button's own caption made
// specific by its row, the channel.
#include "commandcaption.h"

#include "controlfactory.h"
#include "controltable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>

namespace ui {

namespace {

const QString Read = QStringLiteral("读取");
const QString Write = QStringLiteral("设置");

// The captions readCaption makes, for the translation of a caption on the screen.
[[maybe_unused]] constexpr const char *MadeCaptions[] = {
    QT_TRANSLATE_NOOP("ControlTable", "上限读取"),
    QT_TRANSLATE_NOOP("ControlTable", "下限读取"),
};

// "读取" beside "上限设置" reads the upper limit: the name of the value written on the same row.
QString readCaption(const QAbstractButton *button, const QWidget *frame)
{
    for (const QAbstractButton *other : frame->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        const QString text = sourceText(other);
        if (other != button && other->geometry().top() == button->geometry().top() && text.endsWith(Write) &&
            text.size() > Write.size())
            return text.chopped(Write.size()) + Read;
    }
    return Read;
}

QString translated(const QString &source)
{
    return QCoreApplication::translate(PageContext, source.toUtf8().constData());
}

} // namespace

QString commandCaption(const QAbstractButton *button, const QComboBox *channelBox)
{
    QString caption = sourceText(button);
    if (const auto *frame = qobject_cast<const QGroupBox *>(button->parentWidget());
        frame && !frame->title().isEmpty()) {
        if (caption == Read)
            caption = readCaption(button, frame);
        caption = sourceText(frame) + QStringLiteral("·") + caption;
    }
    // Only a channel's name: the box's prompt or a stray text names none.
    if (channelBox && channelNames().contains(channelBox->currentText()))
        caption += QStringLiteral("（%1）").arg(channelBox->currentText());
    return caption;
}

QString captionForDisplay(const QString &caption)
{
    QString rest = caption;
    QString channel;
    if (rest.endsWith(u'）')) {
        const qsizetype open = rest.lastIndexOf(u'（');
        const QString name = open < 0 ? QString() : rest.sliced(open + 1, rest.size() - open - 2);
        if (channelNames().contains(name)) {
            channel = name;
            rest.truncate(open);
        }
    }
    QString shown;
    if (const qsizetype dot = rest.indexOf(u'·'); dot >= 0)
        shown = QCoreApplication::translate("CommandCaption", "%1·%2")
                    .arg(translated(rest.left(dot)), translated(rest.sliced(dot + 1)));
    else
        shown = translated(rest);
    if (!channel.isEmpty())
        shown = QCoreApplication::translate("CommandCaption", "%1（%2）").arg(shown, channel);
    return shown;
}

} // namespace ui
