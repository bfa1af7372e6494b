#pragma once

// Puts the account-switch stub engine on 127.0.0.1:18933 through the in-process transport: every
// request the application's engine client sends there is one call of `StubEngine::shared()`,
// and a held reply goes out when its hold is released. Nothing else of the process is claimed.
class StubEngineProtocol
{
public:
    StubEngineProtocol() = delete;

    static void registerClass();
    static void unregisterClass();
};
