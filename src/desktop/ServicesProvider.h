#pragma once

#include <QString>

// The Services entry: a text another program hands over for a rewrite. On this desktop it is
// the method "rewriteSelection" on the application's session-bus name; a launch with
// "--rewrite-selection" forwards its standard input there.
class ServicesProvider
{
public:
    static ServicesProvider& shared();

    // Makes the provider the application's services provider and refreshes what is offered.
    void install();

    bool installed() const { return m_installed; }

    // Starts a hot-key rewrite of the text, as the capture hot key does with a selection. Never
    // answers with an error and never writes a result back: the hot-key road places it.
    void rewriteSelection(const QString& text);

private:
    ServicesProvider() = default;

    bool m_installed = false;
};
