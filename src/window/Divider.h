#pragma once

class QFrame;
class QWidget;

namespace Divider {

// A thin horizontal line across its row.
QFrame* horizontal(QWidget* parent);

} // namespace Divider
