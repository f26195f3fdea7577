// Which language the programs speak: --lang, the locale's variables as gettext reads them, Windows' list.
#include "lang/lang.h"

#include <QMap>
#include <QTest>

// Checks two entry points of lang: choose, which picks "zh", "en" or empty from a requested value,
// the locale variables and the system's UI languages, and requestedIn, which finds the --lang
// value in an argument list.
class TestLang : public QObject
{
    Q_OBJECT
private slots:
    void choose_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("env"); // NAME=value;NAME=value
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QString>("expected");

        const QStringList none;
        // With nothing requested or set, the expected language is Chinese; the C and POSIX locales
        // count as nothing set, and so do they when they come from LC_ALL or hide LANGUAGE.
        QTest::newRow("nothing set") << "" << "" << none << "zh";
        QTest::newRow("C") << "" << "LANG=C" << none << "zh";
        QTest::newRow("C.UTF-8") << "" << "LANG=C.UTF-8" << none << "zh";
        QTest::newRow("POSIX") << "" << "LC_ALL=POSIX" << none << "zh";
        QTest::newRow("Chinese") << "" << "LANG=zh_CN.UTF-8" << none << "zh";
        QTest::newRow("Taiwan") << "" << "LANG=zh_TW.UTF-8" << none << "zh";
        QTest::newRow("English") << "" << "LANG=en_US.UTF-8" << none << "en";
        QTest::newRow("British") << "" << "LANG=en_GB" << none << "en";
        QTest::newRow("LC_MESSAGES over LANG") << "" << "LANG=zh_CN.UTF-8;LC_MESSAGES=en_US.UTF-8" << none << "en";
        QTest::newRow("LC_ALL over LC_MESSAGES") << "" << "LC_MESSAGES=en_US.UTF-8;LC_ALL=zh_CN.UTF-8" << none << "zh";
        QTest::newRow("LC_ALL=C over LANG") << "" << "LANG=en_US.UTF-8;LC_ALL=C" << none << "zh";
        QTest::newRow("LANGUAGE first") << "" << "LANG=zh_CN.UTF-8;LANGUAGE=en_GB:zh_CN" << none << "en";
        // LANGUAGE is a colon list read in order: "fr" is not known and skipped, so "zh" wins
        // before LANG's English is reached.
        QTest::newRow("LANGUAGE skips unknown") << "" << "LANG=en_US.UTF-8;LANGUAGE=fr:zh" << none << "zh";
        QTest::newRow("LANGUAGE ignored in C") << "" << "LANG=C;LANGUAGE=en" << none << "zh";
        // A known locale in an unknown language falls back to English, but an unknown --lang gives
        // an empty result instead.
        QTest::newRow("unknown language: English") << "" << "LANG=de_DE.UTF-8" << none << "en";
        QTest::newRow("--lang en over Chinese") << "en" << "LANG=zh_CN.UTF-8" << none << "en";
        QTest::newRow("--lang zh over English") << "zh" << "LANG=en_US.UTF-8" << none << "zh";
        QTest::newRow("--lang zh_CN") << "zh_CN" << "" << none << "zh";
        QTest::newRow("--lang unknown") << "xx" << "LANG=en_US.UTF-8" << none << "";
        QTest::newRow("Windows English") << "" << "" << QStringList{"en-US", "zh-CN"} << "en";
        // The UI language list, when not empty, decides over LANG: its first entry here is
        // Chinese, so LANG=en_US loses.
        QTest::newRow("Windows Chinese") << "" << "LANG=en_US" << QStringList{"zh-Hans-CN", "en-US"} << "zh";
        QTest::newRow("Windows German") << "" << "" << QStringList{"de-DE"} << "en";
    }

    void choose()
    {
        QFETCH(QString, requested);
        QFETCH(QString, env);
        QFETCH(QStringList, uiLanguages);
        QFETCH(QString, expected);
        QMap<QString, QString> vars;
        // Each pair splits at its first '=', so "LANGUAGE=en_GB:zh_CN" keeps the whole list as its
        // value; an empty env column leaves the map empty.
        for (const QString &pair : env.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            vars.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        // An unset name reads as an empty string, so choose sees only the row's variables and
        // never the real environment.
        const auto read = [&vars](const char *name) { return vars.value(QString::fromLatin1(name)); };
        QCOMPARE(lang::choose(requested, read, uiLanguages), expected);
    }

    void requestedIn_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{"qm27ctl", "--port", "x"} << "";
        QTest::newRow("separate") << QStringList{"qm27ctl", "--lang", "en", "read"} << "en";
        QTest::newRow("joined") << QStringList{"qm27ctl", "read", "--lang=zh"} << "zh";
        // Anything after "--" is not an option, so a --lang there is not honoured.
        QTest::newRow("after --") << QStringList{"qm27ctl", "--", "--lang=en"} << "";
        QTest::newRow("no value") << QStringList{"qm27ctl", "--lang"} << "";
    }

    void requestedIn()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(lang::requestedIn(arguments), expected);
    }
};

QTEST_GUILESS_MAIN(TestLang)
#include "tst_lang.moc"
