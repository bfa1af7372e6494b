#include "desktop/Shortcuts.h"

Shortcuts& Shortcuts::shared()
{
    static Shortcuts instance;
    return instance;
}

void Shortcuts::start()
{
    m_started = true;
}

void Shortcuts::installHotkeys(const std::optional<AppConfig>& config)
{
    Q_UNUSED(config);
}
