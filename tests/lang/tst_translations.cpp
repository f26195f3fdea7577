// The translations are whole: every text of the programs that a user can see has a finished translation in
// every translations/qm27_<code>.ts, with the same placeholders as the Chinese. A text added to the code
// without tools/lupdate.sh, or left unfinished in the .ts file, fails here and is named.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString SourceDir = QStringLiteral(QM27_SOURCE_DIR);

struct Message
{
    QString context;
    QString source;
    QStringList translations; // one, or the numerus forms
    QString type;             // "unfinished", "vanished", "obsolete" or empty
    bool numerus = false;
};

QList<Message> readTs(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            Message m;
            m.context = context;
            m.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("source")) {
                    m.source = xml.readElementText();
                } else if (xml.name() == QLatin1String("translation")) {
                    m.type = xml.attributes().value(QLatin1String("type")).toString();
                    if (m.numerus) {
                        while (xml.readNextStartElement())
                            m.translations << xml.readElementText();
                    } else {
                        m.translations << xml.readElementText();
                    }
                } else {
                    xml.skipCurrentElement();
                }
            }
            messages << m;
        }
    }
    return messages;
}

QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("%(\\d|n)"));
    QSet<QString> found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    }
    return false;
}

struct Literal
{
    QString text;
    int line;
};

// The string literals of a C++ file, comments left out, escapes read. A literal on a line that says
// "untranslated:" in a comment (why it stays Chinese: a file's fixed text, a JSON value) is left out.
QList<Literal> literals(const QString &code)
{
    QList<Literal> found;
    int line = 1;
    bool lineExempt = false;
    QList<Literal> pending; // this line's, kept unless the line turns out exempt
    const auto endLine = [&] {
        if (!lineExempt)
            found << pending;
        pending.clear();
        lineExempt = false;
        ++line;
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('\n')) {
            endLine();
        } else if (c == QLatin1Char('/') && code.mid(i, 2) == QLatin1String("//")) {
            const qsizetype end = code.indexOf(QLatin1Char('\n'), i);
            const QString comment = code.mid(i, end < 0 ? -1 : end - i);
            if (comment.contains(QLatin1String("untranslated:")))
                lineExempt = true;
            i = (end < 0 ? code.size() : end) - 1;
        } else if (c == QLatin1Char('/') && code.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
            for (qsizetype j = i; j < (end < 0 ? code.size() : end); ++j) {
                if (code.at(j) == QLatin1Char('\n'))
                    endLine();
            }
            i = end < 0 ? code.size() : end + 1;
        } else if (c == QLatin1Char('\'')) {
            // A character literal: '"' must not start a string.
            qsizetype j = i + 1;
            while (j < code.size() && code.at(j) != QLatin1Char('\'') && code.at(j) != QLatin1Char('\n'))
                j += code.at(j) == QLatin1Char('\\') ? 2 : 1;
            i = j;
        } else if (c == QLatin1Char('"')) {
            QString text;
            qsizetype j = i + 1;
            for (; j < code.size() && code.at(j) != QLatin1Char('"'); ++j) {
                if (code.at(j) == QLatin1Char('\\') && j + 1 < code.size()) {
                    const QChar e = code.at(++j);
                    text += e == QLatin1Char('n') ? QChar(u'\n') : e == QLatin1Char('t') ? QChar(u'\t')
                            : e == QLatin1Char('r') ? QChar(u'\r') : e;
                } else {
                    text += code.at(j);
                }
            }
            pending << Literal{text, line};
            i = j;
        }
    }
    endLine();
    return found;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void translationsFinished_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList files =
            QDir(SourceDir + QStringLiteral("/translations")).entryList({QStringLiteral("qm27_*.ts")});
        QVERIFY2(!files.isEmpty(), "no translations/qm27_*.ts");
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << SourceDir + QStringLiteral("/translations/") + file;
    }

    // Every message translated and finished, keeping the Chinese text's placeholders.
    void translationsFinished()
    {
        QFETCH(QString, path);
        const QList<Message> messages = readTs(path);
        QVERIFY(!messages.isEmpty());
        QStringList faults;
        for (const Message &m : messages) {
            const QString where = QStringLiteral("[%1] %2").arg(m.context, m.source);
            if (m.type == QLatin1String("vanished") || m.type == QLatin1String("obsolete"))
                faults << QStringLiteral("no longer in the code (run tools/lupdate.sh): ") + where;
            else if (!m.type.isEmpty() || m.translations.isEmpty() ||
                     std::any_of(m.translations.cbegin(), m.translations.cend(),
                                 [](const QString &t) { return t.trimmed().isEmpty(); }))
                faults << QStringLiteral("not translated: ") + where;
            else if (std::any_of(m.translations.cbegin(), m.translations.cend(), [&m](const QString &t) {
                         // A numerus form may leave the count out ("the device" for one).
                         QSet<QString> wanted = placeholders(m.source);
                         if (m.numerus && !t.contains(QLatin1String("%n")))
                             wanted.remove(QStringLiteral("%n"));
                         return placeholders(t) != wanted;
                     }))
                faults << QStringLiteral("placeholders differ: ") + where;
        }
        for (const QString &fault : std::as_const(faults))
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    }

    // Every Chinese text in the programs' code is a text lupdate took (inside tr(), translate() or
    // QT_TRANSLATE_NOOP) and so is in the .ts files, unless its line says why it stays untranslated.
    void everyChineseTextIsTranslatable()
    {
        QStringList sources;
        for (const Message &m : readTs(SourceDir + QStringLiteral("/translations/qm27_en.ts")))
            sources << m.source;
        const QString all = sources.join(QChar(0));
        QStringList faults;
        for (const char *dir : {"src", "sim"}) {
            QDirIterator it(SourceDir + QLatin1Char('/') + QLatin1String(dir),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                for (const Literal &literal : literals(QString::fromUtf8(file.readAll()))) {
                    if (hasChinese(literal.text) && !all.contains(literal.text))
                        faults << QStringLiteral("%1:%2: \"%3\"")
                                      .arg(QDir(SourceDir).relativeFilePath(path))
                                      .arg(literal.line)
                                      .arg(literal.text);
                }
            }
        }
        for (const QString &fault : std::as_const(faults))
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 Chinese texts outside tr() or not in "
                                                             "translations/qm27_en.ts, listed above (mark them "
                                                             "and run tools/lupdate.sh)")
                                                  .arg(faults.size())));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
