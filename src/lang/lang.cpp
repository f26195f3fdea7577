/*
 * Picks the interface language from --lang, the locale environment or the Windows
 * interface-language list, and installs the matching compiled translations from the :/i18n
 * resources. available() derives the language codes from the resource file names, and choose()
 * matches each wanted locale's language part against them. install() reads --lang with
 * requestedIn() before any parser runs, records the choice in s_current for current(), and loads
 * Qt's and the program's translators.
 */
#include "lang.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace lang {
namespace {

// Holds "zh" until install() finds a language.
QString s_current = QString::fromLatin1(Own);

// "en_US.UTF-8", "en-GB", "zh_CN@pinyin" -> "en", "zh".
QString languageOf(const QString &locale)
{
    QString code = locale.trimmed().toLower();
    // The first '_', '.', '@' or '-' ends the language part, so "zh_CN@pinyin" keeps "zh".
    const qsizetype end = code.indexOf(QRegularExpression(QStringLiteral("[_.@-]")));
    if (end >= 0)
        code.truncate(end);
    return code;
}

bool isPlainLocale(const QString &locale)
{
    const QString code = languageOf(locale);
    return code.isEmpty() || code == QLatin1String("c") || code == QLatin1String("posix");
}

QString systemEnv(const char *name)
{
    return qEnvironmentVariable(name);
}

QStringList systemUiLanguages()
{
#ifdef Q_OS_WIN
    return QLocale::system().uiLanguages();
#else
    return {};
#endif
}

} // namespace

QStringList available()
{
    QStringList codes{QString::fromLatin1(Own)};
    const QStringList files = QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("qm27_*.qm")});
    // Drops the five-character "qm27_" prefix and the three-character ".qm" suffix: "qm27_en.qm"
    // has 10 characters, so mid(5, 2) gives "en".
    for (const QString &file : files)
        codes << file.mid(5, file.size() - 8);
    return codes;
}

QString choose(const QString &requested, const std::function<QString(const char *)> &env,
               const QStringList &uiLanguages)
{
    const QStringList codes = available();
    if (!requested.isEmpty()) {
        const QString code = languageOf(requested);
        // An explicit request is never replaced by the locale; a language with no translation
        // gives empty, which install() reports as failure.
        return codes.contains(code) ? code : QString();
    }
    QStringList wanted;
    if (!uiLanguages.isEmpty()) {
        wanted = uiLanguages;
    } else {
        QString locale;
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            locale = env(name);
            if (!locale.isEmpty())
                break;
        }
        // With none of the three variables set, the locale is empty, so LANGUAGE is ignored and
        // the own language is used.
        if (isPlainLocale(locale))
            return QString::fromLatin1(Own);
        wanted = env("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // The locale goes after LANGUAGE's entries, so LANGUAGE's order wins.
        wanted << locale;
    }
    for (const QString &language : std::as_const(wanted)) {
        const QString code = languageOf(language);
        if (codes.contains(code))
            return code;
    }
    return codes.contains(QLatin1String("en")) ? QStringLiteral("en") : QString::fromLatin1(Own);
}

QString requestedIn(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--"))
            break;
        // A trailing "--lang" with no value is skipped and the search goes on.
        if (arg == QLatin1String("--lang") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (arg.startsWith(QLatin1String("--lang=")))
            return arg.mid(7);
    }
    return {};
}

bool install(const QStringList &arguments)
{
    const QString requested = requestedIn(arguments);
    const QString code = choose(requested, systemEnv, systemUiLanguages());
    if (code.isEmpty()) {
        // Say so in the language of the locale.
        install({});
        return false;
    }
    s_current = code;
    // Qt's own texts (file dialogs, message box buttons, the command-line parser's headings) in the
    // same language; Chinese is Qt's zh_CN.
    const QString qtCode = code == QLatin1String(Own) ? QStringLiteral("zh_CN") : code;
    for (const QString &file : {QStringLiteral(":/i18n/qtbase_%1.qm").arg(qtCode),
                                QStringLiteral(":/i18n/qm27_%1.qm").arg(code)}) {
        // The application owns each loaded translator; a file that fails to load is deleted and
        // skipped.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(file))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    return true;
}

QString current()
{
    return s_current;
}

QCommandLineOption option()
{
    return QCommandLineOption(QStringLiteral("lang"),
                              QCoreApplication::translate("lang", "界面语言：%1（默认按系统的语言设置）。")
                                  .arg(available().join(QLatin1Char('|'))),
                              QStringLiteral("LANG"));
}

QString unknownLanguageMessage(const QString &requested)
{
    return QCoreApplication::translate("lang", "不支持的语言：%1（可用：%2）")
        .arg(requested, available().join(QStringLiteral(", ")));
}

} // namespace lang
