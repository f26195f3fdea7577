// Whether a text holds Chinese: CJK ideographs, their punctuation or the full-width forms Chinese text
// uses. For the checks that the English interface left nothing Chinese.
#pragma once

#include <QRegularExpression>
#include <QString>

inline bool hasChinese(const QString &text)
{
    static const QRegularExpression cjk(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(cjk);
}
