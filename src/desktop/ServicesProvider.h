#pragma once

// The Services entry: the text actions other applications can hand us. On this platform they
// are methods on the session bus under the application's own name; none are offered yet.
class ServicesProvider
{
public:
    static ServicesProvider& shared();

    // Makes the provider the application's services provider and refreshes what is offered.
    void install();

    bool installed() const { return m_installed; }

private:
    ServicesProvider() = default;

    bool m_installed = false;
};
