#include "desktop/ServicesProvider.h"

ServicesProvider& ServicesProvider::shared()
{
    static ServicesProvider instance;
    return instance;
}

void ServicesProvider::install()
{
    m_installed = true;
}
