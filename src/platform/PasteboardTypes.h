#pragma once

#include <QLatin1StringView>

namespace PasteboardTypes {
inline constexpr QLatin1StringView plainText{"text/plain"};
// Qt's own name for a decoded picture: a copy of another type, never saved or restored itself.
inline constexpr QLatin1StringView qtImage{"application/x-qt-image"};
} // namespace PasteboardTypes
