#pragma once

#include "desktop/DesktopPlatform.h"
#include "platform/AccessibleText.h"
#include "platform/Pasteboard.h"
#include "platform/PrivatePasteboard.h"
#include "platform/SelectionReader.h"
#include "platform/SyntheticKeys.h"

#include <QStringList>

#include <functional>
#include <memory>

// Records every key it is asked to post ("Control_L down", "c up"); `onPost` stands in for the
// application that receives them.
class RecordingKeys : public SyntheticKeys
{
public:
    bool available() const override { return usable; }
    KeyModifiers heldModifiers() const override { return held; }
    // Held for this many more looks; below 0, for good.
    bool keyHeld() const override
    {
        if (heldLooks == 0)
            return false;
        if (heldLooks > 0)
            --heldLooks;
        ++looks;
        return true;
    }
    bool post(const QString& key, bool down) override
    {
        if (!usable || unknownKeys.contains(key))
            return false;
        posted << key + (down ? QStringLiteral(" down") : QStringLiteral(" up"));
        if (onPost)
            onPost(key, down);
        return true;
    }
    QString frontApplication() const override { return front; }

    bool usable = true;
    KeyModifiers held;
    QString front;
    mutable int heldLooks = 0;
    mutable int looks = 0;
    QStringList unknownKeys;
    QStringList posted;
    std::function<void(const QString&, bool)> onPost;
};

// Answers every read with the same bytes, or with nothing and a code.
class FixedSelection : public SelectionReader
{
public:
    bool available() const override { return usable; }
    bool ownedByFront(Selection) const override { return inFront; }
    QCoro::Task<Read> read(Selection, QByteArray target, std::chrono::milliseconds) override
    {
        targets << target;
        co_return answer;
    }

    bool usable = true;
    bool inFront = true;
    Read answer;
    QByteArrayList targets;
};

// An accessibility service with a fixed answer; by default none is running. Records what it
// was asked to write.
class FixedAccessibleText : public AccessibleText
{
public:
    QCoro::Task<bool> enabled() override { co_return on; }
    // Copies: QCoro moves from what a coroutine returns, members too.
    QCoro::Task<Read> selectedText() override { co_return Read(read); }
    QCoro::Task<Write> replaceSelection(QString text) override
    {
        written << text;
        co_return Write(write);
    }

    bool on = false;
    Read read{std::nullopt, QStringLiteral("the accessibility bus is not there or not switched on")};
    Write write{false, QStringLiteral("the accessibility bus is not there or not switched on")};
    QStringList written;
};

// Puts the fakes in place of the desktop for one test and takes them out again.
struct FakeDesktop
{
    FakeDesktop()
    {
        DesktopPlatform::setKeys(keys);
        DesktopPlatform::setSelection(selection);
        DesktopPlatform::setGeneralPasteboard(board);
        DesktopPlatform::setAccessibility(accessible);
    }
    ~FakeDesktop()
    {
        DesktopPlatform::setKeys(nullptr);
        DesktopPlatform::setSelection(nullptr);
        DesktopPlatform::setGeneralPasteboard(nullptr);
        DesktopPlatform::setAccessibility(nullptr);
    }

    std::shared_ptr<RecordingKeys> keys = std::make_shared<RecordingKeys>();
    std::shared_ptr<FixedSelection> selection = std::make_shared<FixedSelection>();
    std::shared_ptr<PrivatePasteboard> board = std::make_shared<PrivatePasteboard>();
    std::shared_ptr<FixedAccessibleText> accessible = std::make_shared<FixedAccessibleText>();
};

#include "platform/GlobalHotkeys.h"

#include <QSet>

// Takes every key once; a key taken before (by "another program") is refused with BadAccess.
class RecordingHotkeys : public GlobalHotkeys
{
public:
    static constexpr int badAccess = 10;

    bool available() const override { return usable; }
    QString unavailableReason() const override { return QStringLiteral("no X display (test)"); }
    Grab grab(quint32 id, QChar letter, KeyModifiers modifiers) override
    {
        const QString key = QString(letter) + QString::number(modifiers.toInt());
        grabs << QStringLiteral("%1:%2").arg(id).arg(key);
        if (!usable)
            return {false, noDisplayStatus};
        if (taken.contains(key))
            return {false, badAccess};
        taken.insert(key);
        return {true, 0};
    }
    void press(quint32 id) { emit pressed(id); }

    bool usable = true;
    QSet<QString> taken;
    QStringList grabs;
};
