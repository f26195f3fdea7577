// The help window "suomen": one word-wrapped label at a fixed place; resizing moves nothing.
#include "helpwindow.h"

#include "controls.h"
#include "controltable.h"

#include <QLabel>

QString HelpWindow::firstText()
{
    return tr("设备地址的使用：0为广播地址，接在总线上的所有设备都将响应指令，当总线上接有多个设"
              "备的时候请小心使用。");
}

QString HelpWindow::secondText()
{
    return tr("当要对单个设备进行操作时，请将设备地址改成指定设备的地址号就可");
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("suomen"));
    setWindowTitle(QStringLiteral("Form1"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(ui::twipsToPixels(9345), ui::twipsToPixels(5475));
    setFont(ui::windowFont(ui::SongTi, 10.5));

    // No layout: the label keeps its place and size whatever the window's size.
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(ui::twipsToPixels(QRect(840, 360, 7575, 4455)));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(QStringLiteral("Label1"));

    // Plain text drawn by QLabel turns CR into a blank and LF into the break, so CR LF is one break.
    m_label->setText(firstText());
    m_label->setText(m_label->text() + QStringLiteral("\r\n") + secondText());
}
