/*
 * Fills a configuration by hand, builds the client from it and has it adopt the given port before
 * returning it.
 */
#include "selfcheck/shared/StubClient.h"

#include "core/AppConfig.h"
#include "engine/Backend.h"

#include <QDir>

std::unique_ptr<Backend> stubClient(int port)
{
    AppConfig config;
    config.researchRoot = QDir::tempPath();
    config.portStart = 8899;
    config.gpuLimitGB = 44;
    auto client = std::make_unique<Backend>(config, true);
    client->adopt(port);
    return client;
}
