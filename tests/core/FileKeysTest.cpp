/*
 * Pins the list of file text keys and its place at the end of the required string keys, so a key
 * added, moved or repeated shows up here.
 */
#include "core/FileKeys.h"
#include "core/Strings.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(FileKeys, AllEndsWithTheSortedWordTwinsAndIsRequired)
{
    const QStringList& all = FileKeys::all();
    // Goes with the mid(36) below: 42 keys leave six from index 36 on. A new key changes both
    // numbers.
    EXPECT_EQ(all.size(), 42);
    EXPECT_EQ(all.first(), u"files_button"_s);
    EXPECT_EQ(all.mid(36), (QStringList{u"files_state_running_parts"_s, u"files_state_not_written"_s,
                                        u"files_kept_paragraphs"_s, u"files_out_encoding"_s,
                                        u"files_confirm_body_words"_s,
                                        u"files_confirm_row_pattern_words"_s}));
    // Each unit key needs a twin ending in "_words".
    for (const QString& key : FileKeys::unitKeys())
        EXPECT_TRUE(all.contains(key + u"_words"_s)) << key.toStdString();

    const QStringList& required = Strings::required();
    EXPECT_EQ(required.mid(required.size() - all.size()), all) << "the file keys come last";
    // A set drops repeats, so equal sizes mean no required key is listed twice.
    EXPECT_EQ(QSet<QString>(required.begin(), required.end()).size(), required.size());
    EXPECT_FALSE(required.contains(u"files_shutdown_saving"_s));
    EXPECT_TRUE(required.contains(u"status_busy"_s));
    EXPECT_TRUE(FileKeys::pending().isEmpty());
}

} // namespace
