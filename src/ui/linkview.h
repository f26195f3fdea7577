// What the link calls on the main window: the traffic monitor, the value controls, the port controls
// and message boxes. The window implements it; tests use a recording fake.
#pragma once

#include <QString>
#include <QtGlobal>

class LinkView
{
public:
    virtual ~LinkView() = default;

    // The traffic monitor: a request's send line replaces it, its reply line is appended.
    virtual void setMonitorText(const QString &text) = 0;
    virtual void appendMonitorText(const QString &text) = 0;

    // A decoded reply: the text of a box, or the fill of an indicator, named by objectName.
    virtual void showText(const QString &control, const QString &text) = 0;
    // colour is laid out 0x00BBGGRR (1 from the device gives 255, pure red).
    virtual void showColour(const QString &control, quint32 colour) = 0;

    // The port choice and the open button enabled exactly when closed, the close button exactly when open.
    virtual void setPortControls(bool portOpen) = 0;

    // A message box with only an OK button, no icon and the application's title.
    virtual void showMessage(const QString &text) = 0;
};
