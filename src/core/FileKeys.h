#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The copy keys of file rewriting. The application catalogue requires every key of `all`, so a
// catalogue that lacks one reports it missing and a translation borrows it from Japanese.
class FileKeys
{
public:
    FileKeys() = delete;

    // The feature's keys in their fixed order, then the "_words" twin of each unit key, sorted.
    static const QStringList& all();
    // Keys whose text names the counting unit; a writing language counted in words shows
    // key + "_words" instead.
    static const QSet<QString>& unitKeys();
    // The form of a key shown for a counting unit: key + "_words" for a unit key when the unit
    // is "words", else the key itself.
    static QString unitForm(const QString& key, const QString& unit);
    // Keys the catalogues may still lack; none.
    static const QSet<QString>& pending();
};
