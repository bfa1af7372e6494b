#pragma once

// Deterministic fuzz input for engine-answer readers: byte mutations of seed answers, and random
// JSON values built from the readers' own keys with numbers at every edge of the integer ranges.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <random>
#include <span>

class JsonFuzz
{
public:
    // Long runs set these; each run's own values stand when they are unset or unreadable.
    static constexpr const char* countVariable = "KIVO_FUZZ_COUNT";
    static constexpr const char* seedVariable = "KIVO_FUZZ_SEED";

    // The number of inputs of a run: "KIVO_FUZZ_COUNT" when set to a positive number, else `fallback`.
    static int count(int fallback)
    {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue(countVariable, &ok);
        return ok && n > 0 ? n : fallback;
    }

    // The seed of a run: "KIVO_FUZZ_SEED" when set to a number, else `fallback`. A failing long
    // run is repeated with the same two variables.
    static unsigned seedOf(unsigned fallback)
    {
        bool ok = false;
        const uint seed = qEnvironmentVariable(seedVariable).toUInt(&ok);
        return ok ? seed : fallback;
    }

    JsonFuzz(unsigned seed, std::span<const char* const> seeds, std::span<const char* const> keys)
        : m_random(seedOf(seed))
        , m_seeds(seeds)
        , m_keys(keys)
    {
    }

    // Edge numbers as JSON texts: zeros, fractions, the int and int64 bounds and just past them.
    static std::span<const char* const> edgeNumbers()
    {
        static const char* const numbers[] = {
            "0", "-0", "1", "-1", "2.0", "1.5", "1e300", "-1e300", "2147483647", "2147483648", "-2147483649",
            "9223372036854775807", "9223372036854775808", "-9223372036854775808", "18446744073709551616",
            "4.9e-324",
        };
        return numbers;
    }

    int below(size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(m_random); }

    const char* seed() { return m_seeds[below(m_seeds.size())]; }

    // Bytes as the client parses an answer: only an object or an array reaches `read`.
    template <typename Read>
    static void readAnswer(const QByteArray& bytes, Read read)
    {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        if (document.isObject())
            read(document.object());
        else if (document.isArray())
            read(document.array());
    }

    // Every seed as it is, then `count` mutations of them, to `read` as bytes.
    template <typename ReadBytes>
    void mutatedAnswers(int count, ReadBytes read)
    {
        for (const char* s : m_seeds)
            read(QByteArray(s));
        for (int n = 0; n < count; ++n)
            read(mutate(seed()));
    }

    QByteArray mutate(QByteArray bytes)
    {
        for (int step = 1 + below(4); step > 0; --step) {
            const int at = bytes.isEmpty() ? 0 : below(static_cast<size_t>(bytes.size()));
            switch (below(5)) {
            case 0:
                if (!bytes.isEmpty())
                    bytes[at] = static_cast<char>(below(256));
                break;
            case 1: bytes.insert(at, static_cast<char>(below(256))); break;
            case 2: bytes.remove(at, 1 + below(4)); break;
            case 3: bytes.insert(at, edgeNumbers()[below(edgeNumbers().size())]); break;
            default: bytes.insert(at, seed()); break;
            }
        }
        return bytes;
    }

    QJsonValue value(int depth = 0)
    {
        switch (below(depth > 3 ? 6 : 8)) {
        case 0: return QJsonValue::Null;
        case 1: return below(2) == 0;
        case 2: {
            const QByteArray text = QByteArray("[") + edgeNumbers()[below(edgeNumbers().size())] + "]";
            return QJsonDocument::fromJson(text).array().at(0);
        }
        case 3: return below(3) == 0 ? QString() : key();
        case 4: return below(2000) - 1000;
        case 5: return QString(below(3) == 0 ? QChar(0xD800) : QChar(u'x'));
        case 6: {
            QJsonArray array;
            for (int n = below(5); n > 0; --n)
                array.append(value(depth + 1));
            return array;
        }
        default: {
            QJsonObject object;
            for (int n = below(8); n > 0; --n)
                object.insert(key(), value(depth + 1));
            return object;
        }
        }
    }

    // Random UTF-16, lone surrogates included.
    QString text()
    {
        QString s;
        for (int n = below(12); n > 0; --n)
            s.append(QChar(static_cast<char16_t>(below(4) == 0 ? 0xD800 + below(0x800) : below(0x3000))));
        return s;
    }

private:
    QString key() { return QString::fromLatin1(m_keys[below(m_keys.size())]); }

    std::mt19937 m_random;
    std::span<const char* const> m_seeds;
    std::span<const char* const> m_keys;
};
