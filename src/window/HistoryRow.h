#pragma once

#include "engine/answers/HistoryItem.h"

#include <QPushButton>

class ElidedLabel;
class QLabel;
class Strings;

// One line of the history bar: the time, the start of the input and a tag for a rewrite that
// stopped part-way. The whole row takes the click. A row shows the next item in place, setting
// again only what differs, so a history read that brings the same rows costs next to nothing.
class HistoryRow : public QPushButton
{
    Q_OBJECT

public:
    // The room above and below a row's labels.
    static constexpr int labelMarginV = 1;

    explicit HistoryRow(QWidget* parent = nullptr);

    void showItem(const HistoryItem& item, const Strings& strings);
    const HistoryItem& item() const { return m_item; }

    // As tall as its labels: a button's own frame would make five rows overflow the bar.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    HistoryItem m_item;
    bool m_filled = false;
    QLabel* m_stamp = nullptr;
    ElidedLabel* m_preview = nullptr;
    QLabel* m_tag = nullptr;
};
