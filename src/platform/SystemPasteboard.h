#pragma once

#include "platform/Pasteboard.h"

// The desktop's clipboard (the X CLIPBOARD selection on X11), as Qt shares it.
class SystemPasteboard : public Pasteboard
{
    Q_OBJECT

public:
    explicit SystemPasteboard(QObject* parent = nullptr);

    int changeCount() const override { return m_count; }
    std::optional<QString> text() const override;
    void clear() override;
    void setText(const QString& text) override;
    void setSelectionText(const QString& text) override;
    std::optional<QString> selectionText() const override;
    Snapshot snapshot() const override;
    void restore(const Snapshot& saved) override;

private:
    int m_count = 0;
};
