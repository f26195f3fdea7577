// The language the programs speak. Chinese is their own: its texts are in the code, and with a Chinese,
// C or POSIX locale nothing is translated. Other languages are translations (translations/qm27_<code>.ts,
// compiled into the programs), chosen by --lang or, failing that, by the user's locale.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QCommandLineOption;

namespace lang {

// The program's own language.
inline constexpr char Own[] = "zh";

// The codes of every language the programs speak: "zh" and one per compiled translation ("en", ...).
QStringList available();

// The language a program speaks. requested is the value of --lang (empty when not given); env reads an
// environment variable, uiLanguages is the system's list of preferred interface languages (Windows; empty
// elsewhere). --lang wins; then, on Unix, LANGUAGE and the message locale (LC_ALL, LC_MESSAGES, LANG, in
// that order) are looked through as gettext does: a C or POSIX locale, or none, is the program's own
// language, and LANGUAGE counts only when the locale is not C. The first listed language the programs
// speak is taken; a locale in a language they don't speak gets English, which more technicians read
// than Chinese. An empty result means requested names no language the programs speak.
QString choose(const QString &requested, const std::function<QString(const char *)> &env,
               const QStringList &uiLanguages);

// The value of --lang in a program's arguments ("--lang en" or "--lang=en"), read before any parser runs
// so that the parser's help is in that language; empty when not given.
QString requestedIn(const QStringList &arguments);

// Chooses the language from the arguments and the system (choose), and installs its translations into
// the running application: the program's and Qt's own (dialogs, command-line help). Returns false, with
// nothing installed, when --lang names a language the programs don't speak.
bool install(const QStringList &arguments);

// The language installed by install() ("zh" before).
QString current();

// --lang, for a program's command-line parser: listed in its help, and accepted there.
QCommandLineOption option();

// The message for a --lang value that names no language the programs speak (in the language chosen
// from the locale, as no --lang applies).
QString unknownLanguageMessage(const QString &requested);

} // namespace lang
