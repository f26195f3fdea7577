// The status line: the outcome text of the last exchange, elided to the window's width (whole in the
// tooltip), red with the style's warning sign when the request failed.
#include "statusline.h"

#include "commandcaption.h"
#include "link/exchangelog.h"
#include "link/rtuframe.h"
#include "words/words.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace {

const QColor FailureColour(176, 0, 0);

// What came, as far as a line has room for: the first bytes in hex.
QString firstBytes(const QByteArray &bytes)
{
    constexpr int Shown = 12;
    QString text = exchangelog::hexBytes(bytes.left(Shown));
    if (bytes.size() > Shown)
        text += QStringLiteral(" …");
    return text;
}

} // namespace

StatusLine::StatusLine(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("statusIcon"));
    const int side = fontMetrics().height();
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
    m_icon->hide();
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("statusText"));
    m_text->setTextFormat(Qt::PlainText);
    // However long the text, it never widens the window: it is elided to the room there is.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(m_icon);
    layout->addWidget(m_text, 1);
}

QString StatusLine::textFor(const Exchange &exchange)
{
    QString outcome;
    switch (exchange.outcome) {
    case Outcome::BadCheck:
        // A write to unit 0 reaches every device, and their echoes collide: said whole, in few words.
        if (exchange.request.size() >= 2 && exchange.unit() == 0 && !exchange.reply.isEmpty() &&
            (exchange.function() == rtu::WriteSingle || exchange.function() == rtu::WriteMultiple)) {
            outcome = tr("已发给总线上的每台设备（地址 0），应答相互碰撞，未能核对");
            break;
        }
        outcome = exchange.reply.isEmpty() ? outcomeText(exchange)
                                           : tr("校验错误（收到 %1 字节：%2）")
                                                 .arg(exchange.reply.size())
                                                 .arg(firstBytes(exchange.reply));
        // At unit 0 every device on the bus answers, and two answers at once garble each other.
        if (exchange.request.size() >= 2 && exchange.unit() == 0)
            outcome =
                tr("%1——总线上可能有多台设备同时应答，请在“设备地址”中填入要访问的设备的地址").arg(outcome);
        break;
    case Outcome::Unexpected:
        // A read that got a wrong answer has written nothing; a write whose echo differs may not have.
        outcome = exchange.function() == rtu::ReadHolding ? tr("应答不符") : outcomeText(exchange);
        if (!exchange.reply.isEmpty())
            outcome = tr("%1：收到 %2").arg(outcome, firstBytes(exchange.reply));
        break;
    default:
        outcome = outcomeText(exchange);
        break;
    }
    return exchange.caption.isEmpty() ? outcome
                                      : tr("%1：%2").arg(ui::captionForDisplay(exchange.caption), outcome);
}

void StatusLine::showExchange(const Exchange &exchange)
{
    m_shownSeq = exchange.seq;
    m_shownTime = exchange.time;
    m_shownRequest = exchange.request;
    m_fullText = textFor(exchange);
    // Silence at an address a scan asks is an answer (nobody there), not a failure.
    m_failure = exchange.failed();
    m_icon->setVisible(m_failure);
    QPalette palette = this->palette();
    if (m_failure)
        palette.setColor(QPalette::WindowText, FailureColour);
    m_text->setPalette(palette);
    m_text->setToolTip(m_fullText);
    elide();
}

void StatusLine::updateExchange(const Exchange &exchange)
{
    const bool same = exchange.seq != 0 ? exchange.seq == m_shownSeq
                                        : exchange.time == m_shownTime && exchange.request == m_shownRequest;
    if (same)
        showExchange(exchange);
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

void StatusLine::elide()
{
    m_text->setText(m_text->fontMetrics().elidedText(m_fullText, Qt::ElideRight, m_text->width()));
}
