// Test helper: a clock that reads the same instant every time, Tuesday 5 March 2024 14:07:09 unless set;
// readings queued in `before` come first, one a call, for a clock that turns between two readings.
#pragma once

#include "commands/commands.h"

#include <QList>

class FixedClock : public commands::Clock
{
public:
    explicit FixedClock(QDateTime t = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))) : time(std::move(t)) {}
    QDateTime now() const override
    {
        ++readings;
        return before.isEmpty() ? time : before.takeFirst();
    }

    QDateTime time;
    mutable QList<QDateTime> before;
    mutable int readings = 0;
};
