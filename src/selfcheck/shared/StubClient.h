#pragma once

#include <memory>

class Backend;

// A self-check run's engine client: a mock client attached to the run's stub port, which nothing
// listens on; requests there are answered inside the process. No engine is started or searched.
std::unique_ptr<Backend> stubClient(int port);
