// The link's view for qm27ctl: no window, so port messages ("打开串口出错", "串口已断开") go to standard
// error and everything the window would show is dropped.
#pragma once

#include "link/linkview.h"

class StderrView : public LinkView
{
public:
    void setMonitorText(const QString &) override {}
    void appendMonitorText(const QString &) override {}
    void showText(const QString &, const QString &) override {}
    void showColour(const QString &, quint32) override {}
    void setPortControls(bool) override {}
    void showMessage(const QString &text) override;
};
