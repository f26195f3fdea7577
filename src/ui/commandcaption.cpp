// Captions of buttons as the status line shows them: the frame's title, the button's own caption made
// specific by its row, the channel.
#include "commandcaption.h"

#include "controlfactory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>

namespace ui {

namespace {

const QString Read = QStringLiteral("读取");
const QString Write = QStringLiteral("设置");

// "读取" beside "上限设置" reads the upper limit: the name of the value written on the same row.
QString readCaption(const QAbstractButton *button, const QWidget *frame)
{
    for (const QAbstractButton *other : frame->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        const QString text = other->text();
        if (other != button && other->geometry().top() == button->geometry().top() && text.endsWith(Write) &&
            text.size() > Write.size())
            return text.chopped(Write.size()) + Read;
    }
    return Read;
}

} // namespace

QString commandCaption(const QAbstractButton *button, const QComboBox *channelBox)
{
    QString caption = button->text();
    if (const auto *frame = qobject_cast<const QGroupBox *>(button->parentWidget());
        frame && !frame->title().isEmpty()) {
        if (caption == Read)
            caption = readCaption(button, frame);
        caption = frame->title() + QStringLiteral("·") + caption;
    }
    // Only a channel's name: the box's prompt or a stray text names none.
    if (channelBox && channelNames().contains(channelBox->currentText()))
        caption += QStringLiteral("（%1）").arg(channelBox->currentText());
    return caption;
}

} // namespace ui
