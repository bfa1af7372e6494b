// Every copy key that the code looks up by literal must be required by its catalogue: a key
// outside the required list is dropped on loading and shows as "〔copy:key〕" on screen.
#include "core/Strings.h"
#include "training/OnbCopy.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

enum class Target { App, Onb, Either };

struct Lookup
{
    Target target;
    QString key;
    bool operator==(const Lookup&) const = default;
};

// The lookup form that Strings.h documents: a receiver, "." or "->", t( or fill(, then the key
// as u"…"_s (QStringLiteral("…") is read the same way).
QList<Lookup> lookupsIn(const QString& source)
{
    static const QRegularExpression form(
        uR"re(([A-Za-z_][A-Za-z0-9_]*)\s*(?:\(\s*\))?\s*(?:\.|->)\s*(?:t|fill)\s*\(\s*(?:u"([^"\\]*)"_s|QStringLiteral\(\s*"([^"\\]*)"\s*\))(?=\s*[,)]))re"_s);
    QList<Lookup> found;
    for (auto it = form.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        const QString receiver = m.captured(1).toLower();
        const QString key = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        Target target = Target::Either;
        if (receiver.endsWith(u"strings"_s))
            target = Target::App;
        else if (receiver.endsWith(u"copy"_s))
            target = Target::Onb;
        found.append({target, key});
    }
    return found;
}

TEST(CopyKeyScan, RecognisesTheDocumentedLookupForm)
{
    struct Row {
        const char16_t* line;
        QList<Lookup> expected;
    };
    const QList<Row> rows{
        {uR"(label->setText(model->strings().t(u"menu_quit"_s));)", {{Target::App, u"menu_quit"_s}}},
        {uR"(m_strings.fill(u"took_pattern"_s, {{u"sec"_s, s}}))", {{Target::App, u"took_pattern"_s}}},
        {uR"(copy.t(QStringLiteral("intro_h1")))", {{Target::Onb, u"intro_h1"_s}}},
        {uR"(onboarding->copy().fill( u"task_h1_pattern"_s, vars))", {{Target::Onb, u"task_h1_pattern"_s}}},
        {uR"(catalogue.t(u"next_button"_s) + strings.t(u"tab_rewrite"_s))",
         {{Target::Either, u"next_button"_s}, {Target::App, u"tab_rewrite"_s}}},
        {uR"(strings.t(key); strings.t(u"kp_use_"_s + use); first(u"x"_s))", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(lookupsIn(QString::fromUtf16(row.line)), row.expected) << QString::fromUtf16(row.line).toStdString();
}

TEST(CopyKeyScan, EveryLiteralKeyInTheSourcesIsRequiredByItsCatalogue)
{
    const QSet<QString> app(Strings::required().begin(), Strings::required().end());
    const QSet<QString> onb(OnbCopy::required().begin(), OnbCopy::required().end());

    const QString root = QStringLiteral(KIVO_SOURCE_DIR) + u"/src"_s;
    QDirIterator files(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        for (const Lookup& lookup : lookupsIn(QString::fromUtf8(f.readAll()))) {
            bool known = false;
            switch (lookup.target) {
            case Target::App: known = app.contains(lookup.key); break;
            case Target::Onb: known = onb.contains(lookup.key); break;
            case Target::Either: known = app.contains(lookup.key) || onb.contains(lookup.key); break;
            }
            EXPECT_TRUE(known) << path.mid(root.size() + 1).toStdString() << " looks up " << lookup.key.toStdString()
                               << ", which its catalogue does not require";
        }
    }
}

} // namespace
