// Builds the main window's widgets from the control tables and hands them back by name. Asking for a
// name the tables don't hold is a programming fault and stops the program with the name.
#pragma once

#include "device/registermap.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace ui {

// The widgets of the window by objectName.
class ControlMap
{
public:
    void insert(QWidget *widget);
    // The widget of that name; a missing name, or one of another type for get<T>, is fatal.
    QWidget *widget(const QString &name) const;
    template <class T> T *get(const QString &name) const
    {
        T *typed = qobject_cast<T *>(widget(name));
        if (!typed)
            wrongType(name);
        return typed;
    }
    // The widget of that name, or null: for names that come from the device's replies.
    QWidget *find(const QString &name) const { return m_widgets.value(name); }

private:
    [[noreturn]] static void wrongType(const QString &name);

    QHash<QString, QWidget *> m_widgets;
};

// Creates every control of windowControls() on client and of tabPages() on the tab control's pages,
// each with its objectName, geometry, font and initial text; a text too wide for its fixed place (the
// clock, a translated caption) gets a smaller font.
ControlMap buildControls(QWidget *client);

// The channel box entries, "T1" to "T6", "ST", "SRH": the device's channel names.
using device::channelNames;

// The caption a button, frame or label of the tables was made with, untranslated (its Chinese source
// text): what names a command in the records, whatever the language on the screen. For other buttons
// and frames, their text.
QString sourceText(const QWidget *control);

// Puts text into an editable combo box; the list follows the name when it holds it, so the arrow keys
// step on from there.
void setComboText(QComboBox *box, const QString &text);

} // namespace ui
