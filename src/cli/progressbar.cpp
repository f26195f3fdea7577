// The progress bar: one line on standard error, redrawn in place with a carriage return.
#include "progressbar.h"

#include "bus/batch.h"

#include <cstdio>
#include <unistd.h>

// Parented to the batch, so it is destroyed with it and its destructor clears the line; draw runs
// on each progress signal.
ProgressBar::ProgressBar(Batch &batch, const QString &what) : QObject(&batch), m_what(what)
{
    connect(&batch, &Batch::progress, this, &ProgressBar::draw);
}

ProgressBar::~ProgressBar()
{
    // Only a bar that has drawn erases its line; otherwise standard error is left untouched.
    if (m_drawn) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

bool ProgressBar::enabled()
{
    return isatty(STDERR_FILENO) == 1;
}

void ProgressBar::draw(int done, int total)
{
    constexpr int Width = 30;
    // For example, done 7 of total 20 gives 30·7/20 = 10 '#' and 20 spaces; a total of 0 gives an
    // empty bar instead of a division by zero.
    const int filled = total > 0 ? Width * done / total : 0;
    const QString line =
        QStringLiteral("\r%1 [%2%3] %4/%5\033[K")
            .arg(m_what, QString(filled, QLatin1Char('#')), QString(Width - filled, QLatin1Char(' ')))
            .arg(done)
            .arg(total);
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
    m_drawn = true;
}
