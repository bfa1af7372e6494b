#include "platform/FontConfigLoad.h"

#include <fontconfig/fontconfig.h>

FontConfigLoad::FontConfigLoad()
    // The toolkit reads the same current configuration afterwards instead of parsing its own.
    : m_done(std::async(std::launch::async, [] { (void)FcInit(); }).share())
{
}

FontConfigLoad::~FontConfigLoad()
{
    wait();
}

void FontConfigLoad::wait() const
{
    m_done.wait();
}
