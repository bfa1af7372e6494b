#pragma once

#include "engine/answers/TrainSelection.h"

#include <QWidget>

class Strings;

// What a finished training used of the material, and what it left out and why.
class SelectionSummary : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowsApart = 4;

    SelectionSummary(const TrainSelection& selection, const Strings& strings, bool words, QWidget* parent = nullptr);

    // The used line: units used of units in, and the characters used.
    static QString usedLine(const TrainSelection& selection, const Strings& strings, bool words);
};
