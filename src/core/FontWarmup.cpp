#include "core/FontWarmup.h"

#include <QFontDatabase>

FontWarmup::FontWarmup()
    : m_thread([] {
        // The font database is shared and locked: whichever thread comes first reads it once.
        (void)QFontDatabase::families();
    })
{
}

FontWarmup::~FontWarmup()
{
    if (m_thread.joinable())
        m_thread.join();
}
