// The status line under the main window's controls: what came of the last request, in the device's
// words and with the button's caption ("读取通信地址：成功（13 ms）"). Failures are red with a warning
// sign; a success is plain text.
#pragma once

#include "link/exchange.h"

#include <QWidget>

class QLabel;

class StatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    // The line for an exchange: caption, "：", outcome, and what to do about it where the outcome
    // suggests something (several devices answering a request to unit 0).
    static QString textFor(const Exchange &exchange);

    // Shows the exchange as the last outcome.
    void showExchange(const Exchange &exchange);
    // A late reply upgraded an exchange: shown when it is the one on the line, ignored otherwise (a
    // newer request's outcome stays).
    void updateExchange(const Exchange &exchange);

    QString text() const { return m_fullText; }
    bool showsFailure() const { return m_failure; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QLabel *m_icon;
    QLabel *m_text;
    QString m_fullText;
    bool m_failure = false;
    quint64 m_shownSeq = 0; // the exchange on the line, to match a late upgrade (by time and request
                            // where it has no number)
    QDateTime m_shownTime;
    QByteArray m_shownRequest;
};
