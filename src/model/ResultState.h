#pragma once

#include "engine/answers/JobResult.h"
#include "engine/answers/RedoPart.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What the result pane shows: the state of the current rewrite job.
class ResultState
{
public:
    // The progress of a running job.
    struct Running
    {
        QString partial;
        int chunk = 0;                 // the part being written; 0 when the engine gives none
        int chunks = 0;                // parts in all; two or more is a rewrite in parts
        std::optional<int> etaSec;
        bool redoing = false;

        friend bool operator==(const Running&, const Running&) = default;
    };

    // A finished job, or one that failed (`isError`: `output` then holds the error's text).
    struct Done
    {
        QString output;
        QStringList warns;
        int regen = 0;
        double tookSec = 0;
        bool isError = false;
        QList<DiffPair> pairs;
        bool edited = false;
        std::optional<QString> errorKey;
        std::optional<int> redoLeft;
        QList<RedoPart> redoParts;
        bool redoEdited = false;
        bool profileChanged = false;
        QString form = QStringLiteral("draft");
        bool inputProse = false;

        friend bool operator==(const Done&, const Done&) = default;
    };

    // A job in parts that ended after writing some of them (a failure or a cancel).
    struct Stopped
    {
        QString partial;
        std::optional<QString> errorKey;   // none when the job was canceled
        int doneParts = 0;
        int partsTotal = 0;
        bool resumable = false;
        QString id;
        std::optional<QString> stop;       // the engine's reason: "wait", "limit" or another
        std::optional<int> waitMin;
        std::optional<int> redoLeft;
        QList<RedoPart> redoParts;
        bool fromHistory = false;

        // The stopped job an engine answer tells of; the parts in all are the parts written
        // when the answer gives no total.
        static Stopped fromAnswer(const JobResult& answer, const QString& id, const std::optional<QString>& errorKey)
        {
            Stopped stopped;
            stopped.partial = answer.partial;
            stopped.errorKey = errorKey;
            stopped.doneParts = answer.doneParts.value_or(0);
            stopped.partsTotal = answer.partsTotal.value_or(stopped.doneParts);
            stopped.resumable = answer.resumable;
            stopped.id = id;
            stopped.stop = answer.stop;
            stopped.waitMin = answer.waitMin;
            stopped.redoLeft = answer.redoLeft;
            stopped.redoParts = answer.redoParts;
            return stopped;
        }

        friend bool operator==(const Stopped&, const Stopped&) = default;
    };

    // What the redo button and the redo-by-parts sheet offer.
    struct RedoView
    {
        int left = 0;
        QList<RedoPart> parts;
        bool edited = false;
        QString form = QStringLiteral("draft");
        bool isStopped = false;

        friend bool operator==(const RedoView&, const RedoView&) = default;
    };

    // Canceled before any part was written: the partial text of the engine's last answer.
    struct Canceled
    {
        QString partial;

        friend bool operator==(const Canceled&, const Canceled&) = default;
    };

    struct Empty
    {
        friend bool operator==(const Empty&, const Empty&) = default;
    };

    ResultState() = default;
    ResultState(Running value) : m_value(std::move(value)) {}
    ResultState(Done value) : m_value(std::move(value)) {}
    ResultState(Canceled value) : m_value(std::move(value)) {}
    ResultState(Stopped value) : m_value(std::move(value)) {}

    bool isEmpty() const { return std::holds_alternative<Empty>(m_value); }
    // Null unless the state is of that case.
    const Running* busy() const { return std::get_if<Running>(&m_value); }
    const Done* done() const { return std::get_if<Done>(&m_value); }
    const Canceled* canceled() const { return std::get_if<Canceled>(&m_value); }
    const Stopped* stopped() const { return std::get_if<Stopped>(&m_value); }

    friend bool operator==(const ResultState&, const ResultState&) = default;

private:
    std::variant<Empty, Running, Done, Canceled, Stopped> m_value;
};
