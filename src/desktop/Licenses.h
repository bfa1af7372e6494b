#pragma once

#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

// The window that shows the third-party licence notices; its Close button and Escape close it,
// and Ctrl+Q in it quits as from the main window.
class Licenses
{
public:
    // The notices file "THIRD_PARTY_NOTICES" is in the bundle.
    static bool isAvailable();
    // The notices file in the bundle, none when it is not there.
    static std::optional<QString> noticesPath();
    static Licenses& shared();

    // Opens the notices window with the text, or without one the bundle's notices file; a
    // window already open is only brought to the front.
    void show(const std::optional<QString>& text = std::nullopt);

    QWidget* window() const { return m_window; }

private:
    Licenses() = default;

    QPointer<QWidget> m_window;
};
