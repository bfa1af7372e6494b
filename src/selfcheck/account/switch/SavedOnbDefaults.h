#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The onboarding store's user defaults as the account-switch run found them, kept in a private
// file of the support folder while the run empties and refills the store, so a run that crashed
// or was killed midway loses none of the user's remembered sessions: the next run puts them back.
namespace SavedOnbDefaults {

inline const QString prefix = QStringLiteral("rariz.kivo.vavad.onb.");

// Every user default under the prefix, with its stored value.
QMap<QString, QString> take();
// Removes every user default under the prefix.
void clear();
// Empties the store under the prefix and writes the entries back.
void putBack(const QMap<QString, QString>& entries);

// The keeping file: written before the store is emptied, removed once the entries are back.
bool keep(const QMap<QString, QString>& entries);
// The entries a run left behind; none when there is no file of ours to read.
std::optional<QMap<QString, QString>> leftBehind();
void drop();

} // namespace SavedOnbDefaults
