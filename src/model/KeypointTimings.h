#pragma once

#include <chrono>

// The waits of key-point input. The model holds one copy; tests may shorten it.
struct KeypointTimings
{
    // A burst of typing sends one assembly, this long after its last change.
    std::chrono::milliseconds assembleDelay{250};
    // And one save of the kept values, this long after its last change.
    std::chrono::milliseconds saveDelay{500};
    // A save the engine answered 503 (account still loading) goes again after this wait.
    std::chrono::milliseconds saveRetry{1000};
    // How often a self-check run looks for the schema.
    std::chrono::milliseconds schemaLook{100};
};
