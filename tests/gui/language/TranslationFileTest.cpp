// The English translation file is complete for the sources as they are now: lupdate is run on
// the source tree into a copy of the .ts, so a text added without a translation shows up as an
// unfinished entry and fails here, naming its context and source.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include "BuildPaths.h"

namespace {
const QString kTsFile = SourceDir() + QStringLiteral("/res/translations/brelvo_en.ts");

QString FindLupdate()
{
    // The first directory holding an executable lupdate wins, so the running Qt's own directories
    // come before the fixed system path. An empty result makes SetUp skip the test.
    for (const QString& dir : { QLibraryInfo::path(QLibraryInfo::BinariesPath),
             QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath), QStringLiteral("/usr/lib/qt6/bin") }) {
        const QFileInfo tool(dir + QStringLiteral("/lupdate"));
        if (tool.isExecutable())
            return tool.filePath();
    }
    return {};
}

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// Walks the XML in document order and relies on a context's name coming before its messages and
// each source before its translation; an entry is stored only when its translation element is
// reached. File and XML problems are reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::vector<Message> ReadTs(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) { // a context's name
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            // Starting from a fresh Message keeps the previous entry's translation from carrying
            // over.
            current = Message { context, xml.readElementText(), {}, false };
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be read first: readElementText moves the reader on to the end
            // tag, where the attributes are gone.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = xml.readElementText();
            // Any type attribute counts as not finished, so type="unfinished" with the text "Open"
            // fails just as an empty translation does.
            current.finished = type.isEmpty() && !current.translation.isEmpty();
            messages.push_back(current);
            current = Message {};
        }
    }
    // atEnd() also turns true on a parse error, so without this check a broken file would pass for
    // a short one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

QString Describe(const Message& m)
{
    return m.context + QStringLiteral(": ") + m.source;
}
} // namespace

class TranslationFileTest : public ::testing::Test {
protected:
    // Runs anew for each test, with its own folder and copy; a skip or failed assertion here keeps
    // the test body from running.
    void SetUp() override
    {
        const QString lupdate = FindLupdate();
        if (lupdate.isEmpty())
            GTEST_SKIP() << "lupdate not found (Debian package qt6-l10n-tools)";
        ASSERT_TRUE(dir.isValid());
        updated = dir.filePath(QStringLiteral("brelvo_en.ts"));
        ASSERT_TRUE(QFile::copy(kTsFile, updated));
        // The copy takes over the source file's permissions, and lupdate must be able to write to
        // it even when the source tree is read-only.
        QFile::setPermissions(updated, QFile::ReadOwner | QFile::WriteOwner);
        QProcess run;
        // Without -no-obsolete, entries whose source text is gone would stay with a type
        // attribute, and ReadTs would count them as unfinished.
        run.start(lupdate,
            { SourceDir() + QStringLiteral("/src"), QStringLiteral("-ts"), updated,
                QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete") });
        ASSERT_TRUE(run.waitForFinished(120000)) << "lupdate did not finish";
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        messages = ReadTs(updated);
    }

    QTemporaryDir dir;
    QString updated;
    std::vector<Message> messages;
};

TEST_F(TranslationFileTest, EverySourceTextHasAFinishedEnglishTranslation)
{
    // With no messages the loop below would find nothing unfinished and the test would pass.
    ASSERT_GT(messages.size(), 100u) << "lupdate found no texts in the sources";
    QStringList unfinished;
    for (const Message& m : messages) {
        if (!m.finished)
            unfinished << Describe(m);
    }
    EXPECT_TRUE(unfinished.isEmpty())
        << "untranslated (run lupdate, then translate in " << kTsFile.toStdString() << "):\n"
        << unfinished.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TranslationFileTest, TranslationsKeepPlaceholdersAndAreEnglish)
{
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    const auto placeholders = [](const QString& text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found << it.next().captured();
        // Sorting allows another word order: "%1 of %2" and "%2: %1" both give %1, %2. Repeats are
        // kept, so a placeholder used twice must appear twice in the translation.
        found.sort();
        return found;
    };
    for (const Message& m : messages) {
        if (!m.finished)
            continue;
        SCOPED_TRACE(Describe(m).toStdString());
        EXPECT_EQ(placeholders(m.translation), placeholders(m.source));
        EXPECT_FALSE(m.translation.contains(han)) << m.translation.toStdString();
    }
}

TEST_F(TranslationFileTest, TwoSourcesOfOneClassNeverShareATranslation)
{
    // A switch back to Chinese finds a shown English text's source by the text and its class;
    // two sources read alike in one class would be told apart by chance.
    QHash<QString, QString> sourceOf; // context + translation -> source
    for (const Message& m : messages) {
        if (!m.finished)
            continue;
        // The line break keeps the two parts apart, so "A" + "BC" and "AB" + "C" make different
        // keys.
        const QString key = m.context + QLatin1Char('\n') + m.translation;
        const auto seen = sourceOf.constFind(key);
        // The same source may occur more than once in a context; only a different source with the
        // same translation fails.
        if (seen != sourceOf.cend())
            EXPECT_EQ(*seen, m.source)
                << "both read \"" << m.translation.toStdString() << "\" in " << m.context.toStdString();
        else
            sourceOf.insert(key, m.source);
    }
}
