// Test helper: a clock that reads the same instant every time, Tuesday 5 March 2024 14:07:09 unless set.
#pragma once

#include "commands/commands.h"

class FixedClock : public commands::Clock
{
public:
    explicit FixedClock(QDateTime t = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))) : time(std::move(t)) {}
    QDateTime now() const override { return time; }

    QDateTime time;
};
