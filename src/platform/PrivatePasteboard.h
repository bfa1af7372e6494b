#pragma once

#include "platform/Pasteboard.h"

// A clipboard inside this process alone, for self-check runs that must not touch the user's.
class PrivatePasteboard : public Pasteboard
{
    Q_OBJECT

public:
    using Pasteboard::Pasteboard;

    int changeCount() const override { return m_count; }
    std::optional<QString> text() const override;
    void clear() override;
    void setText(const QString& text) override;
    void setSelectionText(const QString& text) override;
    std::optional<QString> selectionText() const override;
    Snapshot snapshot() const override { return m_contents; }
    void restore(const Snapshot& saved) override;

private:
    void replace(Snapshot contents);

    Snapshot m_contents;
    int m_count = 0;
    std::optional<QString> m_selection;
};
