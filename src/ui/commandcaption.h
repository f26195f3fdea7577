// What a button asks for, in words that stand on their own outside its frame: the status line, the
// traffic log and the --log file name a request by it.
#pragma once

#include <QString>

class QAbstractButton;
class QComboBox;

namespace ui {

// The button's caption, prefixed with its frame's title when it sits in one ("保存数据间隔(S)·读取",
// "温度报警使能设置·打开"); a "读取" that shares its row with the write of a named value takes that
// value's name ("动作值设置·上限读取"); the chosen channel follows in brackets ("…（T1）"). A button
// outside any frame ("读取通信地址") says enough by itself.
// The caption is made of the untranslated captions, the same in every language; the status line and the
// traffic log show it through captionForDisplay.
QString commandCaption(const QAbstractButton *button, const QComboBox *channelBox = nullptr);

// A caption of commandCaption in the language of the screen ("动作值设置·上限读取（T1）" reads
// "Trip values · Read high (T1)" in English); a caption of another origin comes back as it is.
QString captionForDisplay(const QString &caption);

} // namespace ui
