#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <string_view>

namespace JsonFixture {

// Any JSON text, top-level scalars included; the empty text is no value at all (undefined).
// A fixture that does not parse fails the test that uses it.
inline QJsonValue parse(std::string_view text)
{
    if (text.empty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error{};
    const QByteArray wrapped = "[" + QByteArray(text.data(), static_cast<qsizetype>(text.size())) + "]";
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << "fixture is not JSON: " << text;
    return document.array().at(0);
}

} // namespace JsonFixture
