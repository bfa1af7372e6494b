/*
 * Copies one language's session pointer and recent list out of the user defaults and writes them
 * back on request; take() has to run before anything changes them.
 */
#include "selfcheck/onboarding/SavedSessionPointer.h"

#include "core/UserDefaults.h"
#include "training/OnbStore.h"

SavedSessionPointer SavedSessionPointer::take(const QString& lang)
{
    SavedSessionPointer saved;
    saved.m_lang = lang;
    saved.m_pointer = UserDefaults::string(OnbStore::pointerKey(lang));
    saved.m_recent = UserDefaults::json(OnbStore::recentKey(lang));
    return saved;
}

void SavedSessionPointer::restore() const
{
    const QString pointerKey = OnbStore::pointerKey(m_lang);
    if (m_pointer)
        UserDefaults::setString(pointerKey, *m_pointer);
    else
        UserDefaults::remove(pointerKey);
    const QString recentKey = OnbStore::recentKey(m_lang);
    // A value that is neither array nor object counts as absent, so its key is removed.
    if (m_recent.isArray() || m_recent.isObject())
        UserDefaults::setJson(recentKey, m_recent);
    else
        UserDefaults::remove(recentKey);
}
