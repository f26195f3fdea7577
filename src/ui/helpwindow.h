// The help window: a fixed note on the device address, opened modeless from the main window's menu.
#pragma once

#include <QWidget>

class QLabel;

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // The two sentences of the note, shown one line break apart.
    static QString firstText();
    static QString secondText();

    // A top-level window of its own (no parent), deleted when the user closes it.
    explicit HelpWindow(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
};
