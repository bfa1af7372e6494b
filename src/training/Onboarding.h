#pragma once

#include "core/Strings.h"
#include "engine/answers/GuideInfo.h"

#include <QObject>
#include <QString>

#include <optional>

// The style-training session model, one shared instance. This build has no style training yet:
// it keeps the onboarding catalogue and takes the model's notices.
class Onboarding : public QObject
{
    Q_OBJECT
public:
    static Onboarding& shared()
    {
        static Onboarding instance;
        return instance;
    }

    void apply(const Strings& copy) { m_copy = copy; }
    const Strings& copy() const { return m_copy; }

    // The style-training tab was entered / left.
    void open() {}
    void leftTab() {}
    // The writing language changed; training of the other language is put away.
    void writingLanguageChanged(const QString& lang) { Q_UNUSED(lang); }

    // The account's guide as the application model last handed it over; none after a sign-out.
    const std::optional<GuideInfo>& guide() const { return m_guide; }
    void noteGuide(const GuideInfo& guide)
    {
        m_guide = guide;
        emit changed();
    }
    void forgetGuide()
    {
        if (!m_guide)
            return;
        m_guide.reset();
        emit changed();
    }
    // Sign-out: the session on screen is put away.
    void forgetSession() {}
    // Starts a session for another use.
    void startNewSession() {}
    // Whether the guide asks for one style per use.
    static bool perUse(const std::optional<GuideInfo>& guide)
    {
        Q_UNUSED(guide);
        return false;
    }

signals:
    void changed();

private:
    Onboarding() : m_copy(Strings::placeholder()) {}

    Strings m_copy;
    std::optional<GuideInfo> m_guide;
};
