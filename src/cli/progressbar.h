// A progress bar on standard error for qm27ctl's batches, drawn only when standard error is a terminal.
#pragma once

#include <QObject>
#include <QString>

class Batch;

class ProgressBar : public QObject
{
    Q_OBJECT
public:
    // Follows batch's progress; what is the caption before the bar ("读取").
    ProgressBar(Batch &batch, const QString &what);
    ~ProgressBar() override; // clears the bar's line

    static bool enabled(); // standard error is a terminal

private:
    void draw(int done, int total);
    QString m_what;
    bool m_drawn = false;
};
